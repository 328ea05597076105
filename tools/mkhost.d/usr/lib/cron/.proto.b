# Prototype of every batch job: set up before the job's own commands.
cd $d
ulimit $l
umask $m
$<
