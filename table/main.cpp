/*
 * Hands the command line to TableMain and returns its result as the exit status.
 */
#include "table/TableMain.h"

int main(int argc, char *argv[])
{
    return TableMain(argc, argv);
}
