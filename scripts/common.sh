# Shared by the scripts: a private runtime folder for Qt when none is set.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR=$(mktemp -d)
  chmod 700 "$XDG_RUNTIME_DIR"
  export XDG_RUNTIME_DIR
fi
XVFB_SCREEN="-screen 0 1280x1024x24"
