/* Exports one function only under a decorated name: the build renames _add2X16 to _add2@16. */
double _add2X16(double a, double b) { return a + b; }
