#!/usr/bin/env bash
# Runs the stores' tests again as the user nobody. As root every permission check passes, so a
# data folder that can only be read (or a file that may not be written) would never be one;
# as another user the ordinary run already is this one, and this one is skipped.
set -uo pipefail
program="$1"
if [[ $(id -u) -ne 0 ]]; then
  echo "skipped: not root, so the ordinary run of $(basename "$program") is already unprivileged"
  exit 77
fi
as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
if ! "${as[@]}" test -x "$program"; then
  echo "skipped: the user nobody cannot reach $program"
  exit 77
fi
cd /tmp && exec "${as[@]}" env HOME=/tmp "$program"
