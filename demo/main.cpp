// The demonstration program: the form in a 600 x 600 window until it is closed.
#include <vector>

#include "datafile.hpp"
#include "demo_form.hpp"
#include "graphics.hpp"

using namespace genv;

int main() {
    ignoreFileSizeSignal();
    if (!gout.open(600, 600, false)) return 1;
    std::vector<Widget*> w;
    NumericUpDown* num1;
    NumericUpDown* num2;
    ListBox* list1;
    ListBox* list2;
    buildForm(w, num1, num2, list1, list2);
    int focus = -1;
    event ev;
    while (gin >> ev) loopPass(ev, w, focus, num1, num2, list1, list2);
    return 0;
}
