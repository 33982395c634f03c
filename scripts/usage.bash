# The command-line answers of the project's scripts, sourced by each. A
# script's opening comment begins with the line "# Usage: scripts/NAME ..."
# and goes on, up to its first line that is not a comment, to say what it
# does and what its arguments are.

# Prints the usage line alone, to standard error, and exits 2.
usage_error() {
  sed -n 's/^# Usage: /usage: /p' "$0" >&2
  exit 2
}

# Prints the opening comment and exits 0 where the first argument asks for
# help; ends with the usage line where it is an option of any other kind.
answer_help() {
  case ${1-} in
    -h | --help) sed -n '2,/^\([^#]\|$\)/s/^# \{0,1\}//p' "$0"; exit 0 ;;
    -*) usage_error ;;
  esac
}
