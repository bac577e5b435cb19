#include "demo_form.hpp"

#include <string>

#include "button.hpp"
#include "form.hpp"
#include "label.hpp"
#include "textbox.hpp"

using namespace genv;

void buildForm(std::vector<Widget*>& w, NumericUpDown*& num1, NumericUpDown*& num2, ListBox*& list1, ListBox*& list2) {
    const std::vector<std::string> daysMonths = {
        "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday",  "Sunday",  "January",  "February", "March",
        "April",  "May",     "June",      "July",     "August", "September", "October", "November", "December"};
    const std::vector<std::string> girlNames = {"Anastasia", "Eve",  "Emily",    "Rose",
                                                "Natalie",   "Emma", "Caroline", "Keira"};

    Label* Title = new Label(20, 10, 0, 0, "Velorinth");
    TextBox* newElement = new TextBox(20, 50, 120, 30, "");
    num1 = new NumericUpDown(20, 90, 60, 30, 5, 100);
    num2 = new NumericUpDown(20, 130, 60, 30, -20, 50);
    Label* num1_desc = new Label(100, 80, 0, 0, "5 \xE9s 100 k\xF6z\xF6tti \n numericUpDown widget");
    Label* num2_desc = new Label(100, 120, 0, 0, "-20 \xE9s 50 k\xF6z\xF6tti \n numericUpDown  widget");
    list1 = new ListBox(300, 10, 200, 210, daysMonths, 7);
    list2 = new ListBox(300, 250, 250, 150, girlNames, 5);
    ListBox* target = list1;
    const std::string add = std::string("Hozz\xE1") + "ad";  // \xE1 and "ad" kept apart: a, d are hex digits
    Button* addButton =
        new Button(150, 50, 60, 30, add, [target, newElement] { target->addElement(newElement->getIncludedText()); });
    Button* delButton = new Button(220, 50, 60, 30, "T\xF6r\xF6l", [target] { target->deleteElement(); });
    Label* Desc_f = new Label(20, 250, 0, 0, "A widget adatok fileba ment\xE9se: F1");

    w.push_back(Title);
    w.push_back(newElement);
    w.push_back(num1);
    w.push_back(num2);
    w.push_back(num1_desc);
    w.push_back(num2_desc);
    w.push_back(list1);
    w.push_back(list2);
    w.push_back(addButton);
    w.push_back(Desc_f);
    w.push_back(delButton);
}

namespace {

// The form's own loop pass over the demo's list and focus index, every option
// off. One form serves every pass, so it knows what the last frame showed.
struct LoopForm : Form {
    using Form::passOver;
};

LoopForm& loopForm() {
    static LoopForm& form = *new LoopForm;  // lives as long as the widgets it last drew
    return form;
}

}  // namespace

void loopPass(const event& ev, const std::vector<Widget*>& w, int& focus, NumericUpDown* num1, NumericUpDown* num2,
              ListBox* list1, ListBox* list2) {
    loopForm().passOver(ev, w, focus);
    if (ev.type == ev_key && ev.keycode == key_f1) makeFileFromWidgets(num1, num2, list1, list2);
}
