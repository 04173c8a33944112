# Sourced by the scripts that run Windows programs under Wine on the virtual desktop, after
# they have set PINDRAKE_WINEPREFIX: installs what is missing (setup.sh, quietly), and brings
# the Wine environment, the virtual display and the Wine session functions.
export PINDRAKE_VIRTUAL_DESKTOP=1
bash "$(dirname "${BASH_SOURCE[0]}")/setup.sh" >/dev/null
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"
source "$(dirname "${BASH_SOURCE[0]}")/wine-session.sh"
