// The data file written on F1: its contents and its confirmation. How it
// reaches the disk is each system's own (save_file.hpp).
#include "datafile.hpp"

#include <initializer_list>
#include <iostream>
#include <string>

namespace {

const char* const file_name = "widgetItems.txt";

// Printed while the save still holds its lock, so that no later save can
// have replaced the file by the time the line is out.
void confirm() { std::cout << "file letrehozva!" << std::endl; }

}  // namespace

void makeFileFromWidgets(NumericUpDown* num1, NumericUpDown* num2, ListBox* list1, ListBox* list2) {
    std::string data = std::to_string(num1->getValue()) + "\n" + std::to_string(num2->getValue()) + "\n";
    for (ListBox* list : {list1, list2})
        for (unsigned int i = 0; i < list->getContainerSize(); ++i) data += list->getContainerElement(i) + "\n";
    saveFileAtomically(file_name, data, confirm);
}
