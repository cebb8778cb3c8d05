# The Debian package: scripts/package builds the target package-stage (generated assets, icons, manual pages)
# and then runs cpack with the DEB generator.
include(GNUInstallDirs)
# Installing (and cpack) takes the programs as built; it does not build the tests and benchmarks first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(PARLOWEN_PACKAGE_RELEASE 1)
set(PARLOWEN_STAGE ${CMAKE_BINARY_DIR}/package-stage)

set(parlowen_programs parlowen parlowenctl parlowen-voice)
if(TARGET parlowen-web)
    list(APPEND parlowen_programs parlowen-web)
endif()
install(TARGETS ${parlowen_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

add_custom_target(package-stage
    COMMAND ${CMAKE_SOURCE_DIR}/packaging/stage-assets ${CMAKE_BINARY_DIR} ${PARLOWEN_STAGE}
            ${PROJECT_VERSION} ${PARLOWEN_PACKAGE_RELEASE}
    DEPENDS ${parlowen_programs} parlowen-icon parlowen-artwork
    COMMENT "Generating the package's assets, icons and manual pages"
    VERBATIM)

install(DIRECTORY ${PARLOWEN_STAGE}/share/parlowen DESTINATION ${CMAKE_INSTALL_DATADIR} OPTIONAL)
install(DIRECTORY ${PARLOWEN_STAGE}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor OPTIONAL)
install(DIRECTORY ${PARLOWEN_STAGE}/man/ DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 OPTIONAL
        FILES_MATCHING PATTERN "parlowenctl.1.gz" PATTERN "parlowen.1.gz" PATTERN "parlowen-voice.1.gz")
if(TARGET parlowen-web)
    install(FILES ${PARLOWEN_STAGE}/man/parlowen-web.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 OPTIONAL)
    install(FILES packaging/systemd/parlowen-web.service DESTINATION lib/systemd/user)
endif()
install(FILES ${PARLOWEN_STAGE}/doc/changelog.Debian.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/parlowen OPTIONAL)
install(FILES packaging/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/parlowen)
install(FILES packaging/systemd/parlowen-voice.service DESTINATION lib/systemd/user)
install(FILES packaging/desktop/parlowen.desktop packaging/desktop/parlowen-kiosk.desktop
              packaging/desktop/parlowen-display.desktop packaging/desktop/parlowen-counter.desktop
              packaging/desktop/parlowen-voice.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME parlowen)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Parlowen developers")
set(CPACK_PACKAGE_CONTACT "The Parlowen developers <queue@parlowen.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "visitor queue for clinics, offices and service halls")
set(CPACK_PACKAGE_DESCRIPTION
    "Parlowen runs the visitor queue of a clinic, office or service hall. A touch\n"
    "kiosk prints numbered tokens, counters call, recall, cancel and transfer them,\n"
    "a public display shows each call on a token board between videos, pictures, a\n"
    "news strip and a clock, and a back office keeps departments, services,\n"
    "counters, display themes and reports with spreadsheet export. All stations\n"
    "share one database: embedded SQLite for one machine, PostgreSQL for a network.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${PARLOWEN_PACKAGE_RELEASE})
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://parlowen.example")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What dpkg-shlibdeps cannot see: plugins and programs loaded at run time.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6sql6-sqlite, libqt6sql6-psql, gstreamer1.0-plugins-good, gstreamer1.0-libav, gstreamer1.0-plugins-base, cups-client, fonts-liberation, fonts-urw-base35, alsa-utils")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "postgresql-client")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
include(CPack)
