# The desktop program: a static library of the widget code (so the GUI tests link the
# same objects), the `pictavo` executable, its install rules, GUI tests and benchmarks.
find_package(Qt6 REQUIRED COMPONENTS Widgets PrintSupport Test DBus)
find_package(PkgConfig REQUIRED)
pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-2.0)
find_package(X11 REQUIRED)
include(GNUInstallDirs)

file(GLOB_RECURSE pictavo_gui_sources CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/view/*.cpp
     ${CMAKE_SOURCE_DIR}/workspace/*.cpp
     ${CMAKE_SOURCE_DIR}/platform/*.cpp
     ${CMAKE_SOURCE_DIR}/capture/ui/*.cpp
     ${CMAKE_SOURCE_DIR}/processing/ui/*.cpp
     ${CMAKE_SOURCE_DIR}/printing/ui/*.cpp)
list(FILTER pictavo_gui_sources EXCLUDE REGEX "/workspace/main\\.cpp$")
list(FILTER pictavo_gui_sources EXCLUDE REGEX "/platform/metafile/")
list(FILTER pictavo_gui_sources EXCLUDE REGEX "/platform/twain/[^/]*\\.cpp$")
file(GLOB_RECURSE pictavo_gui_headers CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/view/*.h
     ${CMAKE_SOURCE_DIR}/workspace/*.h
     ${CMAKE_SOURCE_DIR}/platform/*.h)

add_library(pictavo_gui STATIC ${pictavo_gui_sources} ${pictavo_gui_headers})
# Only the widget targets run moc; the core targets stay plain C++.
set_target_properties(pictavo_gui PROPERTIES AUTOMOC ON)
target_include_directories(pictavo_gui PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(pictavo_gui PUBLIC
    pictavo_settings pictavo_printing pictavo_scanner pictavo_twain pictavo_capture pictavo_processing
    pictavo_formats pictavo_imageio pictavo_metafile_qt Qt6::Widgets Qt6::PrintSupport Qt6::DBus PkgConfig::GIO X11::xcb)
target_compile_definitions(pictavo_gui PUBLIC
    PICTAVO_DATA_DIR="${CMAKE_INSTALL_DATADIR}/pictavo"
    PICTAVO_BIN_DIR="${CMAKE_INSTALL_BINDIR}")

file(GLOB pictavo_icon_files RELATIVE ${CMAKE_SOURCE_DIR} CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/resources/icons/*.png ${CMAKE_SOURCE_DIR}/resources/pictures/*.png)
qt_add_resources(pictavo_gui pictavo_pictures
    PREFIX /
    BASE ${CMAKE_SOURCE_DIR}
    FILES ${pictavo_icon_files} resources/pictavo.png)

add_executable(pictavo ${CMAKE_SOURCE_DIR}/workspace/main.cpp)
target_link_libraries(pictavo PRIVATE pictavo_gui)
set_target_properties(pictavo PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# The help file sits beside the program in the build tree and under the data folder
# once installed; the program looks in both places.
configure_file(${CMAKE_SOURCE_DIR}/resources/pictavo.html ${CMAKE_BINARY_DIR}/pictavo.html COPYONLY)

install(TARGETS pictavo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES resources/pictavo.html DESTINATION ${CMAKE_INSTALL_DATADIR}/pictavo)
install(FILES resources/pictavo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES resources/pictavo.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps)

if(PICTAVO_TESTS)
  enable_testing()
  # tests/gui/<name>_test.cpp: one QtTest program each, run on the offscreen platform.
  file(GLOB gui_test_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/gui/*_test.cpp)
  add_library(pictavo_gui_test_support STATIC ${CMAKE_SOURCE_DIR}/tests/gui/gui_test_support.cpp)
  target_include_directories(pictavo_gui_test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(pictavo_gui_test_support PUBLIC pictavo_gui Qt6::Test)
  foreach(src ${gui_test_sources})
    get_filename_component(stem ${src} NAME_WE)
    add_executable(test_gui_${stem} ${src})
    set_target_properties(test_gui_${stem} PROPERTIES AUTOMOC ON)
    target_link_libraries(test_gui_${stem} PRIVATE pictavo_gui_test_support)
    add_test(NAME gui.${stem} COMMAND test_gui_${stem})
    set_tests_properties(gui.${stem} PROPERTIES LABELS gui
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endforeach()

  # The view again on a screen of two device pixels a logical pixel.
  add_test(NAME gui.image_view_test.hidpi COMMAND test_gui_image_view_test)
  set_tests_properties(gui.image_view_test.hidpi PROPERTIES LABELS gui
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_SCALE_FACTOR=2")

  # Start-up on a real X display: the program itself, started as a user would. Display tests
  # wait for windows and a window manager, so they run alone rather than beside a busy suite.
  find_program(XVFB_RUN xvfb-run)
  if(XVFB_RUN)
    add_test(NAME gui.startup_on_display
             COMMAND ${CMAKE_SOURCE_DIR}/tests/gui/startup_on_display.sh $<TARGET_FILE:pictavo>)
    set_tests_properties(gui.startup_on_display PROPERTIES LABELS "gui;display" TIMEOUT 120 SKIP_RETURN_CODE 77
        RUN_SERIAL TRUE)
    add_test(NAME gui.settings_on_display
             COMMAND ${CMAKE_SOURCE_DIR}/tests/gui/settings_on_display.sh $<TARGET_FILE:pictavo>)
    set_tests_properties(gui.settings_on_display PROPERTIES LABELS "gui;display" TIMEOUT 240 SKIP_RETURN_CODE 77
        RUN_SERIAL TRUE)
  endif()

  # The wallpaper with a session bus of its own, as a desktop session has one.
  find_program(DBUS_RUN_SESSION dbus-run-session)
  if(DBUS_RUN_SESSION)
    foreach(stem wallpaper_test desktop_bus_test)
      add_test(NAME gui.${stem}.session_bus COMMAND ${DBUS_RUN_SESSION} -- $<TARGET_FILE:test_gui_${stem}>)
      set_tests_properties(gui.${stem}.session_bus PROPERTIES LABELS gui
          ENVIRONMENT "QT_QPA_PLATFORM=offscreen;PICTAVO_TEST_SESSION_BUS=1")
    endforeach()
    # The screenshot portal played by a stand-in, on a bus that cannot start the real one.
    add_test(NAME gui.capture_portal_test.session_bus
             COMMAND ${DBUS_RUN_SESSION} --config-file=${CMAKE_SOURCE_DIR}/tests/gui/private_session_bus.conf
                     -- $<TARGET_FILE:test_gui_capture_portal_test>)
    set_tests_properties(gui.capture_portal_test.session_bus PROPERTIES LABELS gui
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;PICTAVO_TEST_SESSION_BUS=1")
  endif()

  # Screen capture on a real X display with a window manager.
  add_executable(test_gui_capture_on_display ${CMAKE_SOURCE_DIR}/tests/gui/capture_on_display.cpp)
  set_target_properties(test_gui_capture_on_display PROPERTIES AUTOMOC ON)
  target_link_libraries(test_gui_capture_on_display PRIVATE pictavo_gui_test_support)
  if(XVFB_RUN)
    add_test(NAME gui.capture_on_display
             COMMAND ${CMAKE_SOURCE_DIR}/tests/gui/capture_on_display.sh $<TARGET_FILE:test_gui_capture_on_display>)
    set_tests_properties(gui.capture_on_display PROPERTIES LABELS "gui;display" TIMEOUT 180 SKIP_RETURN_CODE 77
        RUN_SERIAL TRUE)
    # Again with two device pixels a unit, as on a high-density screen.
    add_test(NAME gui.capture_on_display.hidpi
             COMMAND ${CMAKE_SOURCE_DIR}/tests/gui/capture_on_display.sh $<TARGET_FILE:test_gui_capture_on_display>)
    set_tests_properties(gui.capture_on_display.hidpi PROPERTIES LABELS "gui;display" TIMEOUT 180 SKIP_RETURN_CODE 77
        RUN_SERIAL TRUE ENVIRONMENT "QT_SCALE_FACTOR=2;CAPTURE_SCREEN=2560x2048x24")
  endif()

  # Screen capture on a headless Wayland desktop through the real portal; skipped (77)
  # where the compositor or the portal is not installed.
  add_executable(test_gui_capture_on_wayland ${CMAKE_SOURCE_DIR}/tests/gui/capture_on_wayland.cpp)
  set_target_properties(test_gui_capture_on_wayland PROPERTIES AUTOMOC ON)
  target_link_libraries(test_gui_capture_on_wayland PRIVATE pictavo_gui_test_support)
  add_test(NAME gui.capture_on_wayland
           COMMAND ${CMAKE_SOURCE_DIR}/tests/gui/capture_on_wayland.sh $<TARGET_FILE:test_gui_capture_on_wayland>)
  set_tests_properties(gui.capture_on_wayland PROPERTIES LABELS "gui;display" TIMEOUT 120 SKIP_RETURN_CODE 77
      RUN_SERIAL TRUE)
endif()

if(PICTAVO_BENCH)
  find_package(benchmark REQUIRED)
  add_executable(bench_view_paint ${CMAKE_SOURCE_DIR}/bench/bench_view_paint.cpp)
  target_link_libraries(bench_view_paint PRIVATE pictavo_gui benchmark::benchmark)
endif()
