/*
 * Program entry: passes the command line to runEngine and returns its status.
 */
#include "app/engine.h"

int main(int argc, char** argv) {
    return qm::runEngine(argc, argv);
}
