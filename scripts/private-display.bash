# Sourced by the runners of GUI test programs (with-display, with-input-method): a display of
# the program's own, whatever display and desktop session the runner was started from.
#
# private_display_start starts a display server (Xvfb, 1280x1024, 24 bits, no window manager,
# the US keyboard layout) and points the environment at it and at settings folders of its own:
# nothing that a desktop session exports (its display, its Wayland display and display backend,
# its input method, its theme and scale, its session bus) reaches the program, which sees the
# toolkit's defaults and its built-in input method. Whatever else the runner starts goes into
# `pids`; all of it ends, and the work folder `work` goes, when the runner exits.

work=$(mktemp -d)
pids=()
private_display_finish() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null
    wait "${pids[i]}" 2>/dev/null
  done
  rm -rf "$work"
}
trap private_display_finish EXIT
trap 'exit 1' INT TERM

# Reads the first line that a server writes to a pipe once it is ready.
started_line() { # <fifo>
  local line
  read -r line <"$1" && echo "$line"
}

private_display_start() { # <name of the runner, for its messages>
  local runner=$1 command display_number
  for command in Xvfb setxkbmap; do
    if ! command -v "$command" >/dev/null 2>&1; then
      echo "$runner: $command is missing; install the packages (scripts/setup)" >&2
      return 1
    fi
  done
  mkfifo "$work/display"
  # The server picks a free display number itself and names it once it takes connections.
  Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  display_number=$(started_line "$work/display")
  if [[ -z "$display_number" ]]; then
    echo "$runner: the display did not start" >&2
    cat "$work/xvfb.log" >&2
    return 1
  fi

  # What a desktop session exports for its own programs.
  unset WAYLAND_DISPLAY GTK_IM_MODULE QT_IM_MODULE XMODIFIERS IBUS_ADDRESS GTK_THEME GTK_MODULES \
    GDK_SCALE GDK_DPI_SCALE GTK_USE_PORTAL DBUS_SESSION_BUS_ADDRESS SESSION_MANAGER \
    XDG_CURRENT_DESKTOP XDG_SESSION_TYPE DESKTOP_SESSION
  mkdir -m 700 "$work/runtime"
  export DISPLAY=":$display_number" GDK_BACKEND=x11
  export XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" XDG_DATA_HOME="$work/data"
  export XDG_RUNTIME_DIR="$work/runtime"
  export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1
  setxkbmap -layout us
}
