# Sourced: start_wine_session gives the Windows tests their display and a fresh Wine
# server (with its services started once, detached from ctest's output pipes: a service
# that inherits a test's pipe keeps ctest waiting for it to close); stop_wine_session ends
# both. The caller has sourced wine-env.sh and xvfb.sh.
start_wine_session() {
  start_virtual_display
  wineserver -k 2>/dev/null || true  # one left running would still serve an older display
  wineserver -p </dev/null >/dev/null 2>&1 || true
  wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}
stop_wine_session() {
  wineserver -k 2>/dev/null || true
  stop_virtual_display
}
