/*
 * Wires the program, builds the application from it, and runs it.
 */
#include "COraven3App.h"
#include "LauncherProgram.h"

int main(int argc, char** argv) {
    LauncherProgram program(argc, argv);
    COraven3App app(program.arguments(), program.startupServices());
    return program.run(app);
}
