// Quorvane's entry point: reads no arguments and no settings of its own.
#include "host/gtk/run.hpp"

int main() { qv::host::gtk::run(); }
