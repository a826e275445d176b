# Helpers the benchmark scripts source.

# The median of the numbers on standard input, one a line.
median() { sort -g | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }

# A row of the table of ratios that scripts/bench.sh prints at the end of a run.
# Usage: table_row WORK OURS THEIRS UNIT TARGET (ours and theirs as numbers).
table_row() {
  printf 'row | %s | %.4g %s | %.4g %s | %.3f | %s |\n' "$1" "$2" "$4" "$3" "$4" "$(echo "$2 / $3" | bc -l)" "$5"
}
