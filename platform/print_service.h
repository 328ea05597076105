// The sample host's print service: the spool tree under /usr/spool/lp that
// the printer program and the choosers read, kept by lpadmin and lpforms
// and shown by lpstat.  Nothing is printed: lp takes the job and says so.
//
//   admins/lp/printers/<p>/configuration   "Interface: ", "Device: ", "Dial: ",
//                                          "Login: ", "Banner: " lines
//   admins/lp/printers/<p>/comment         the description
//   admins/lp/classes/<c>                  one member printer a line
//   admins/lp/forms/<f>/describe           the form's definition
//   admins/lp/pwheels/<w>/                 one directory a print wheel
//   admins/lp/default                      the system default destination
//   model/<m>                              the interface models
//   requests                               "<id> <user> <size> <date>" lines
#pragma once

// lpadmin: -p, -D, -c, -r, -m, -e, -i, -v, -U, -l, -h, -o banner|nobanner,
// -x and -d change the spool tree; a command with any other option only
// reports.
int lpadmin_main(int argc, char **argv);
// lpforms -f F -F FILE | -f F -x change the spool tree; the rest reports.
int lpforms_main(int argc, char **argv);
// lpstat [-c] [-v] [-d] [-o] [-t]: the classes and their members, the
// printers' devices, the default destination, the requests; -t all of them.
int lpstat_main(int argc, char **argv);
// lp [-c] [-d DEST | -dDEST] [FILE ...]: reads the job and reports its id.
int lp_main(int argc, char **argv);
