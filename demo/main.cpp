// Opens the window and waits until it is closed.
#include "graphics.hpp"

using namespace genv;

int main() {
    gout.open(600, 600, false);
    event ev;
    while (gin >> ev) gout << refresh;
    return 0;
}
