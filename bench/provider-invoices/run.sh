#!/usr/bin/env bash
# Provider invoices: the register with 5,000 invoices in a month against 100 (first rows painted, then one
# more page), target ratio <= 1.5; and simulate-distribution over 1,000 units against the demo's 40, target
# <= 5. Prints the figures; never fails on time.
set -uo pipefail
. "$(dirname "$0")/../lib/service.sh"
bench_in_browser provider-invoices
