/* roundStats(values, digits [, before, after]): the median, the least and
   the most of a bench's per-round figures, given as one blank-separated
   list and answered the same way; with after (and before, which may be
   empty) each is passed through format(x, before, after). digits is the
   caller's NUMERIC DIGITS, so that the median of an even number of rounds
   is averaged as the caller would. Shared by the REXX benches, whose
   launchers put bench/ on REGINA_MACROS. */
parse arg values, digits, before, after
numeric digits digits
n = words(values)
do i = 1 to n
  x = word(values, i)
  /* insertion sort: a handful of rounds */
  do j = i - 1 to 1 by -1 while v.j > x
    k = j + 1; v.k = v.j
  end
  k = j + 1; v.k = x
end
k = (n + 1) % 2
median = v.k
if n // 2 = 0 then do
  j = k + 1
  median = (v.k + v.j) / 2
end
least = v.1
most = v.n
if arg(4, 'o') then return median least most
if before == '' then return format(median, , after) format(least, , after) format(most, , after)
return format(median, before, after) format(least, before, after) format(most, before, after)
