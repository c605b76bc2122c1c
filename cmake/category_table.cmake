# Turns the category table (game/categories.json) into a C++ header, at configure time: the game's
# code loops over the header's rows, and assets/tools/make_playing_scene.py reads the same file.
# Editing the table configures again (CMAKE_CONFIGURE_DEPENDS).

# A JSON string or null of `row` as a C++ expression; names go into C++ source as they stand, so
# a quote or a backslash is refused.
function(_dollroom_category_text out row key table)
  string(JSON type TYPE "${row}" ${key})
  if(type STREQUAL "NULL")
    set(${out} "nullptr" PARENT_SCOPE)
    return()
  endif()
  string(JSON value GET "${row}" ${key})
  if(NOT type STREQUAL "STRING" OR value STREQUAL "" OR value MATCHES "[\"\\\\]")
    message(FATAL_ERROR "${table}: key \"${key}\" of ${row}: expected a name without quotes or backslashes")
  endif()
  set(${out} "\"${value}\"" PARENT_SCOPE)
endfunction()

function(_dollroom_category_number out json key table)
  string(JSON type TYPE "${json}" ${key})
  if(NOT type STREQUAL "NUMBER")
    message(FATAL_ERROR "${table}: key \"${key}\": expected a number")
  endif()
  string(JSON value GET "${json}" ${key})
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

function(dollroom_category_table table header)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table})
  file(READ ${table} json)
  string(JSON count LENGTH "${json}" categories)
  _dollroom_category_number(item_count "${json}" item_count ${table})
  _dollroom_category_number(grid_x "${json}" grid_second_page_x ${table})
  set(rows "")
  math(EXPR last "${count} - 1")
  foreach(k RANGE ${last})
    string(JSON row GET "${json}" categories ${k})
    foreach(key name strip grid_field open arrow_kind paging paged_row click_log)
      _dollroom_category_text(${key} "${row}" ${key} ${table})
    endforeach()
    _dollroom_category_number(sound "${row}" sound ${table})
    _dollroom_category_number(page_x "${row}" second_page_x ${table})
    if(NOT sound MATCHES "^[123]$")
      message(FATAL_ERROR "${table}: key \"sound\" of ${row}: expected 1, 2 or 3")
    endif()
    string(APPEND rows "    {${name}, ${strip}, ${grid_field}, ${open}, ${sound}, ${arrow_kind}, ${paging}, "
                       "${paged_row}, static_cast<float>(${page_x}), ${click_log}},\n")
  endforeach()
  string(CONCAT text "// Written by the build from ${table}: edit the table, not this file.\n"
           "// Included by game/categories.h, which declares CategoryRow.\n#pragma once\n\nnamespace game {\n\n"
           "inline constexpr int item_count = ${item_count};\n"
           "inline constexpr float grid_second_page_x = static_cast<float>(${grid_x});\n"
           "inline constexpr std::array<CategoryRow, ${count}> categories = {{\n${rows}}};\n\n"
           "} // namespace game\n")
  file(WRITE ${header}.new "${text}")
  file(COPY_FILE ${header}.new ${header} ONLY_IF_DIFFERENT)
  file(REMOVE ${header}.new)
endfunction()
