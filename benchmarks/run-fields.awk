# Helpers for the benchmark scripts' summaries: a run's result is one line of name=value fields.
function field(name,    i, kv) {
    for (i = 1; i <= NF; ++i) {
        split($i, kv, "=")
        if (kv[1] == name) return kv[2]
    }
    return ""
}
# The median of the numbers in a blank-separated list; 0 for none.
function median(list,    n, values, i, j, t) {
    n = split(list, values, " ")
    if (n == 0) return 0
    for (i = 2; i <= n; ++i)
        for (j = i; j > 1 && values[j - 1] + 0 > values[j] + 0; --j) {
            t = values[j]; values[j] = values[j - 1]; values[j - 1] = t
        }
    return n % 2 ? values[(n + 1) / 2] : (values[n / 2] + values[n / 2 + 1]) / 2
}
