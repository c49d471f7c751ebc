// zarn-unit: shows, exports, imports, sets and compares the records of unit files, with the
// same load and save code and the same value rules as the editor's window.

#include "cli/ZarnUnit.h"

int main(int argc, char *argv[])
{
    return ZarnUnitMain(argc, argv);
}
