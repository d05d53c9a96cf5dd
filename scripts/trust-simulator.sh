#!/usr/bin/env bash
# Makes the browser engine under the current HOME trust publisher-sim's HTTPS answers: imports
# the authority certificate the simulator wrote with --certificate-out into $HOME/.pki/nssdb,
# the NSS database Qt WebEngine verifies against on Linux. Chromium trusts it there only as an
# authority ("C,,"), never a server certificate on its own. Meant for a throw-away HOME.
# Usage: scripts/trust-simulator.sh <pem-file>
set -euo pipefail
pem=${1:?usage: $0 <pem-file written by publisher-sim --certificate-out>}
[ -s "$pem" ] || { echo "$0: $pem: no certificate" >&2; exit 1; }
command -v certutil >/dev/null || { echo "$0: certutil missing (libnss3-tools, see scripts/deps.sh)" >&2; exit 1; }

db="$HOME/.pki/nssdb"
nickname="Vantor publisher simulator"
mkdir -p "$db"
[ -f "$db/cert9.db" ] || certutil -d "sql:$db" -N --empty-password
# Every run makes a new authority under the same name; drop earlier ones, whose keys are gone.
for _ in $(seq 100); do
    certutil -d "sql:$db" -D -n "$nickname" 2>/dev/null || break
done
certutil -d "sql:$db" -A -t "C,," -n "$nickname" -i "$pem"
