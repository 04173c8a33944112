# Sourced: start_virtual_display starts Xvfb on a free display number and exports DISPLAY;
# stop_virtual_display ends it. Used when there is no display, and always by the tests.
start_virtual_display() {
  local n
  for n in $(seq 90 140); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    PD_XVFB_PID=$!
    for _ in $(seq 1 50); do
      [ -e "/tmp/.X11-unix/X$n" ] && { export DISPLAY=":$n"; return 0; }
      kill -0 "$PD_XVFB_PID" 2>/dev/null || break
      sleep 0.1
    done
  done
  echo "could not start Xvfb" >&2
  return 1
}
stop_virtual_display() {
  [ -n "${PD_XVFB_PID:-}" ] && kill "$PD_XVFB_PID" 2>/dev/null && wait "$PD_XVFB_PID" 2>/dev/null
  PD_XVFB_PID=""
}
