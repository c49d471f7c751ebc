/*
 * Hands the command line to EditorMain and returns its result as the exit code.
 */
#include "ui/StartUp.h"

int main(int argc, char *argv[])
{
    return EditorMain(argc, argv);
}
