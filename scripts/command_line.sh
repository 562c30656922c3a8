# The options every script answers before it does anything else (sourced by the scripts):
#   --help     its usage on standard output, exit status 0;
#   --version  its name and the system's version on standard output, exit status 0;
# and any other argument that starts with '-' and a letter or a second '-' is a usage error: a
# line naming it and the usage on standard error, exit status 2, unless the script has options
# of its own and answers the others itself.
#
#   answer_common_options NAME USAGE OWN_OPTIONS ARGUMENTS...   (OWN_OPTIONS: 0 or 1)

# Installed, the file version beside the scripts holds it; in the source tree, CMakeLists.txt.
system_version() {
  local here
  here=$(dirname "$(realpath -- "${BASH_SOURCE[0]}")")
  if [ -f "$here/version" ]; then
    cat "$here/version"
  else
    sed -n 's/^project(tolmo_engine VERSION \([0-9.]*\).*/\1/p' "$here/../CMakeLists.txt"
  fi
}

print_help() {  # usage
  printf '%s\n  --help     print this text and exit\n  --version  print the version and exit\n' \
    "$1"
}

answer_common_options() {
  local name=$1 usage=$2 own=$3 argument
  shift 3
  for argument in "$@"; do
    case "$argument" in
      --help) print_help "$usage"; exit 0 ;;
      --version) echo "$name $(system_version)"; exit 0 ;;
    esac
  done
  [ "$own" = 1 ] && return 0
  for argument in "$@"; do
    case "$argument" in
      --* | -[A-Za-z]*)
        { echo "$name: unknown option $argument"; print_help "$usage"; } >&2
        exit 2
        ;;
    esac
  done
}
