#!/usr/bin/env bash
# Makes the program's built-in root set: the public web roots of Debian's
# ca-certificates package, as one PEM file that is committed and embedded
# into the program when it is built. Run it again to take a newer set; the
# program never reads a certificate store of the system at run time.
set -euo pipefail
cd "$(dirname "$0")/.."
source_bundle=${1:-/etc/ssl/certs/ca-certificates.crt}
out=transport/roots/public_roots.pem
version=$(dpkg-query -W -f='${Version}' ca-certificates 2>/dev/null || echo unknown)
count=$(grep -c -- '-----BEGIN CERTIFICATE-----' "$source_bundle")
{
  echo "# The built-in root certificate authorities: $count roots of the public web,"
  echo "# taken from Debian's ca-certificates $version by tools/make-root-bundle.sh."
  # Only the certificate blocks: the subject line above each is comment for a reader.
  awk '
    /-----BEGIN CERTIFICATE-----/ { block = $0 "\n"; inside = 1; next }
    inside { block = block $0 "\n" }
    /-----END CERTIFICATE-----/ && inside { inside = 0; pem[++n] = block }
    END { for (i = 1; i <= n; i++) printf "%s", pem[i] }
  ' "$source_bundle" | while IFS= read -r line; do
    if [ "$line" = "-----BEGIN CERTIFICATE-----" ]; then cert="$line"$'\n'; continue; fi
    cert+="$line"$'\n'
    if [ "$line" = "-----END CERTIFICATE-----" ]; then
      subject=$(printf '%s' "$cert" | openssl x509 -noout -subject -nameopt RFC2253 | sed 's/^subject=//')
      printf '\n# %s\n%s' "$subject" "$cert"
    fi
  done
} >"$out"
echo "wrote $count roots to $out"
