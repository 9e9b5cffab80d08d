#!/usr/bin/env bash
# window-manager.sh NAME DIR: becomes window manager NAME (openbox, twm, evilwm,
# i3, fvwm, fluxbox, or the tests' scripted one) on DISPLAY, with a configuration written into DIR and
# whatever it writes itself kept there.
# window-manager.sh --config NAME DIR: writes the configuration only and prints
# the file NAME reads.
#
# Each configuration opens no prompt, places every window without the user and
# focuses by click where the window manager can.
set -euo pipefail

config_only=false
if [ "${1:-}" = --config ]; then config_only=true; shift; fi
if [ $# -ne 2 ]; then
  echo "usage: $0 [--config] NAME DIR" >&2
  exit 2
fi
name=$1 dir=$2
mkdir -p "$dir"

case $name in
  openbox)
    # Valid, though empty: for /dev/null it asks about the error mid-screen.
    config=$dir/rc.xml
    printf '<?xml version="1.0"?>\n<openbox_config xmlns="http://openbox.org/3.4/rc"/>\n' > "$config"
    command=(openbox --sm-disable --config-file "$config") ;;
  twm)
    # Places what its program did not place instead of waiting for the user;
    # the server's own "fixed" font, as its defaults are missing on Xvfb (it
    # ends at once).
    config=$dir/twmrc
    printf '%s\n' RandomPlacement 'UsePPosition "on"' 'TitleFont "fixed"' 'ResizeFont "fixed"' \
      'MenuFont "fixed"' 'IconFont "fixed"' 'IconManagerFont "fixed"' > "$config"
    command=(twm -f "$config") ;;
  evilwm)
    # Reads no file; Xvfb has no font of its default.
    config=
    command=(evilwm -fn cursor) ;;
  i3)
    # Without a configuration it offers to write one.
    config=$dir/i3.config
    printf '%s\n' '# i3 config file (v4)' 'font pango:monospace 8' 'focus_follows_mouse no' > "$config"
    command=(i3 -c "$config") ;;
  fvwm)
    # No menu on a click on the root (its built-in one holds the pointer and
    # keyboard until dismissed). Moves and resizes drawn by the window itself:
    # a rubber band holds the server grabbed until the release, which the
    # client that presses the button cannot then send. One page, no edge that
    # scrolls it when the pointer gets there; FvwmCommandS takes FvwmCommand's
    # commands (Restart). Its state goes to FVWM_USERDIR.
    config=$dir/fvwm.config
    printf '%s\n' 'Mouse 1 R A -' 'Mouse 2 R A -' 'Mouse 3 R A -' \
      'Style * ClickToFocus, TileCascadePlacement, ResizeOpaque' 'OpaqueMoveSize unlimited' \
      'DesktopSize 1x1' 'EdgeThickness 0' 'AddToFunc StartFunction I Module FvwmCommandS' > "$config"
    export FVWM_USERDIR=$dir
    command=(fvwm -f "$config") ;;
  fluxbox)
    # Its style would start a wallpaper setter that opens a message box when it
    # fails: the overlay keeps the background. No toolbar over the windows, no
    # snapping to edges; fluxbox-remote's commands (Restart) are taken. It
    # writes its files under HOME/.fluxbox, and rewrites the configuration of
    # an older version.
    mkdir -p "$dir/.fluxbox"
    config=$dir/.fluxbox/init
    printf '%s\n' 'session.configVersion: 13' "session.styleOverlay: $dir/.fluxbox/overlay" \
      'session.screen0.focusModel: ClickToFocus' 'session.screen0.allowRemoteActions: true' \
      'session.screen0.toolbar.visible: false' 'session.screen0.workspaces: 1' \
      'session.screen0.edgeSnapThreshold: 0' > "$config"
    printf 'background: none\n' > "$dir/.fluxbox/overlay"
    export HOME=$dir
    command=(fluxbox -rc "$config") ;;
  scripted | scripted-*)
    # The tests' own (QUON_SCRIPTED_WM, built beside them), its behaviour from
    # the name: slow and two frames deep, one axis at a time, never marking a
    # maximize, or refusing maximize and iconify.
    config=
    case $name in
      scripted) options=(--frames 2 --property-delay 300 --configure-delay 600) ;;
      scripted-axis) options=(--axis-by-axis 300) ;;
      scripted-silent) options=(--silent) ;;
      scripted-refuse) options=(--refuse maximize,iconify) ;;
      *) echo "unknown window manager $name" >&2; exit 2 ;;
    esac
    command=("${QUON_SCRIPTED_WM:?QUON_SCRIPTED_WM names no program}" "${options[@]}") ;;
  *)
    echo "unknown window manager $name" >&2
    exit 2 ;;
esac

if $config_only; then
  echo "$config"
else
  exec "${command[@]}"
fi
