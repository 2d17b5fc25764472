# --- platform/ui: the widget kit, the icon font, the embedded fonts and the applied theme -------------------------
set(TVL_UI_DIR ${CMAKE_CURRENT_SOURCE_DIR}/platform/ui)
set(TVL_ICON_MAP /usr/share/fonts-material-design-icons-iconfont/scss/_variables.scss)
set(TVL_ICON_TABLE ${CMAKE_CURRENT_BINARY_DIR}/generated/icon_codepoints.g.cpp)
add_custom_command(
  OUTPUT ${TVL_ICON_TABLE}
  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tools/icon_table/generate_icon_table.py
          --map ${TVL_ICON_MAP} --out ${TVL_ICON_TABLE}
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/icon_table/generate_icon_table.py ${TVL_ICON_MAP}
  COMMENT "Generating the icon table"
  VERBATIM)

# Fonts come from the Debian packages; the brand marks from the repository.
set(TVL_UI_FONTS
  /usr/share/fonts/opentype/inter/Inter-Regular.otf
  /usr/share/fonts/opentype/inter/Inter-Medium.otf
  /usr/share/fonts/opentype/inter/Inter-SemiBold.otf
  /usr/share/fonts/opentype/inter/Inter-Bold.otf
  /usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf)
set(TVL_UI_QRC ${CMAKE_CURRENT_BINARY_DIR}/generated/tvl_ui_resources.qrc)
set(_qrc "<RCC>\n  <qresource prefix=\"/\">\n")
foreach(font IN LISTS TVL_UI_FONTS)
  get_filename_component(_name ${font} NAME)
  string(APPEND _qrc "    <file alias=\"fonts/${_name}\">${font}</file>\n")
endforeach()
foreach(mark 48 64 256)
  string(APPEND _qrc "    <file alias=\"assets/brand/tvl_mark_${mark}.png\">${PROJECT_SOURCE_DIR}/assets/brand/tvl_mark_${mark}.png</file>\n")
endforeach()
string(APPEND _qrc "  </qresource>\n</RCC>\n")
file(WRITE ${TVL_UI_QRC}.in "${_qrc}")
configure_file(${TVL_UI_QRC}.in ${TVL_UI_QRC} COPYONLY)
qt6_add_resources(TVL_UI_RCC ${TVL_UI_QRC})

file(GLOB TVL_UI_SOURCES CONFIGURE_DEPENDS ${TVL_UI_DIR}/*.cpp ${TVL_UI_DIR}/*.h)
add_library(tvl_ui STATIC ${TVL_UI_SOURCES} ${TVL_ICON_TABLE} ${TVL_UI_RCC})
target_include_directories(tvl_ui PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(tvl_ui PUBLIC tvl_theme tvl_reactive Qt6::Widgets)
# Where Qt's fonts come from fontconfig, the start reads its configuration ahead of the font database
# (readFontConfigurationAhead).
pkg_check_modules(FONTCONFIG QUIET IMPORTED_TARGET fontconfig)
if(FONTCONFIG_FOUND)
  target_link_libraries(tvl_ui PRIVATE PkgConfig::FONTCONFIG)
  target_compile_definitions(tvl_ui PRIVATE TVL_HAVE_FONTCONFIG)
endif()
tvl_use_pch(tvl_ui WIDGETS)
