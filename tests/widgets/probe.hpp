// A widget of a program's own for the form tests: a 40 x 40 square painted
// in one colour that logs its notices ("A+", "A-") and what it handles
// ("A key 120", "A mouse 1", "A timer"), runs a hook of the test's on either,
// and counts its destruction.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "widget.hpp"

namespace probes {

using lines = std::vector<std::string>;

constexpr std::uint32_t probe_paint = 0x406080;  // what a probe draws; no built-in widget paints it

class Probe : public Widget {
public:
    Probe(int x, int y, std::string n, lines& log) : Widget(x, y, 40, 40), name(std::move(n)), log(log) {}
    ~Probe() override {
        if (destroyed) ++*destroyed;
    }
    void draw() const override {
        genv::gout << genv::move_to(_x, _y) << genv::color(0x40, 0x60, 0x80) << genv::box(_size_x, _size_y);
    }
    void handle(genv::event ev) override {
        log.push_back(name + (ev.type == genv::ev_key     ? " key " + std::to_string(ev.keycode)
                              : ev.type == genv::ev_mouse ? " mouse " + std::to_string(ev.button)
                                                          : " timer"));
        if (onHandle) onHandle(ev);
    }
    void focusChanged(bool gained) override {
        log.push_back(name + (gained ? "+" : "-"));
        if (onFocus) onFocus(gained);
    }

    const std::string name;
    std::function<void(const genv::event&)> onHandle;
    std::function<void(bool)> onFocus;
    int* destroyed = nullptr;

private:
    lines& log;
};

inline std::string nameOf(const Widget* w) {
    if (w == nullptr) return "none";
    const auto* p = dynamic_cast<const Probe*>(w);
    return p ? p->name : "?";
}

}  // namespace probes
