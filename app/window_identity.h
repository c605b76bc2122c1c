// The desktop window's identity, which a desktop matches to the program's menu entry
// (cmake/install.cmake): its class, the entry's name, and its icon, the entry's picture. Built in
// by CMake (app/CMakeLists.txt, from window_identity.cpp.in).
#pragma once

namespace app {

// The window class: the package identifier, which names the menu entry (com.dollroom.decorate).
extern const char* const window_class;
// The text of the icon's SVG (web/icons/icon.svg); empty in the browser, which shows the page's.
extern const char* const window_icon_svg;

} // namespace app
