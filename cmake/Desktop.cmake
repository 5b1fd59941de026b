# Desktop integration, installed as the component "desktop": the manual page of pictavo-cli
# (cli/ writes it), the file managers' thumbnailer entry and the software centres' metainfo.
include(GNUInstallDirs)

install(FILES ${CMAKE_BINARY_DIR}/pictavo-cli.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT desktop)
install(FILES resources/pictavo.thumbnailer DESTINATION ${CMAKE_INSTALL_DATADIR}/thumbnailers COMPONENT desktop)
if(PICTAVO_GUI)
  install(FILES resources/example.vantir.pictavo.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT desktop)
endif()
