# Sourced by the install tests: strict mode, $source_dir (the tree's root) and fail MESSAGE, which
# ends the test with the message under the test's name.
set -euo pipefail
source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
fail() {
  echo "$(basename "$0" .sh): $*" >&2
  exit 1
}
