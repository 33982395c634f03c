# The growth picture: time per row against rows, log scale, the fit of each build beside the
# in-place linear PAVA, one panel per family, from the data the bench writes.
#   gnuplot -e "data='growth.dat'; picture='growth.png'" bench/growth.gp
eval system("sed -n 's/^#gnuplot: //p' '" . data . "'")
set terminal pngcairo size 1200,900 font "FreeSans,11"
set output picture
set multiplot layout 2,2 title "Time per row against rows, one column a call"
set logscale xy
set format x "10^{%L}"
set xlabel "rows of the column"
set ylabel "ns per row"
set key top left
set grid
do for [k = 1:|family|] {
    set title family[k]
    plot for [c = 1:|curve|] data index (k - 1) using 1:(column(c + 1)) with linespoints pointtype 7 title curve[c]
}
unset multiplot
