# The helpers both wine tests use; sourced by them once wait_limit is set.

# Z:\ is wine's drive for the Unix root.
windows_path() { local p; p=$(realpath -m "$1"); echo "Z:${p//\//\\}"; }

# Waits until a command succeeds; false after wait_limit seconds.
wait_until() {
  local deadline=$((SECONDS + wait_limit))
  until "$@"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.05
  done
}
