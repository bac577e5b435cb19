#include "form.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <string>

#include "button.hpp"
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

void loopPass(const event& ev, const std::vector<Widget*>& w, int& focus, NumericUpDown* num1, NumericUpDown* num2,
              ListBox* list1, ListBox* list2) {
    if (ev.type == ev_mouse) {
        for (std::size_t i = 0; i < w.size(); ++i)
            if (w[i]->is_selected(ev.pos_x, ev.pos_y)) focus = static_cast<int>(i);
    }
    if (focus != -1) w[focus]->handle(ev);
    for (const Widget* x : w) x->draw();
    gout << refresh;
    if (ev.type == ev_key && ev.keycode == key_f1) makeFileFromWidgets(num1, num2, list1, list2);
}

namespace {

const char* const file_name = "widgetItems.txt";
const char* const temp_name = "widgetItems.txt.tmp";

bool write_all(int fd, const std::string& data) {
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

void makeFileFromWidgets(NumericUpDown* num1, NumericUpDown* num2, ListBox* list1, ListBox* list2) {
    std::string data = std::to_string(num1->getValue()) + "\n" + std::to_string(num2->getValue()) + "\n";
    for (ListBox* list : {list1, list2})
        for (unsigned int i = 0; i < list->getContainerSize(); ++i) data += list->getContainerElement(i) + "\n";

    // A file too large for the process's limit must fail the write, not end the program.
    struct keep_signal {
        void (*old)(int) = signal(SIGXFSZ, SIG_IGN);
        ~keep_signal() { signal(SIGXFSZ, old); }
    } xfsz;
    // One fixed temporary name: a save that was cut short leaves at most
    // this one file, which the next save replaces. O_EXCL after the unlink
    // never follows a link planted there.
    ::unlink(temp_name);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const int fd = ::open(temp_name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666 & ~mask);
    if (fd < 0) return;
    bool ok = write_all(fd, data);
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    // rename replaces a link at the target name rather than following it
    if (!ok || std::rename(temp_name, file_name) != 0) {
        ::unlink(temp_name);
        return;
    }
    // The rename itself is on disk once the directory is.
    const int dir = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    std::cout << "file letrehozva!" << std::endl;
}
