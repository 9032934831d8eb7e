# The kit as one Debian package: `cpack -G DEB` in a build folder, or scripts/package, which
# builds with Debian's hardening flags and checks the result.

# Debian's documentation of a package: its copyright and its change log, compressed.
set(TQ_RELEASE_DATE_RFC2822 "Wed, 30 Dec 2026 00:00:00 +0000")
configure_file(${PROJECT_SOURCE_DIR}/resources/package/changelog.in
               ${TQ_DATA_DIR}/doc/changelog @ONLY)
add_custom_command(OUTPUT ${TQ_DATA_DIR}/doc/changelog.gz
    COMMAND sh -c "gzip -9nc \"$1\" > \"$2\"" gzip ${TQ_DATA_DIR}/doc/changelog
            ${TQ_DATA_DIR}/doc/changelog.gz
    DEPENDS ${TQ_DATA_DIR}/doc/changelog VERBATIM)
add_custom_target(package_doc ALL DEPENDS ${TQ_DATA_DIR}/doc/changelog.gz)
install(FILES ${PROJECT_SOURCE_DIR}/resources/package/copyright ${TQ_DATA_DIR}/doc/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "示例测控技术有限公司")
set(CPACK_PACKAGE_CONTACT "TQ4802 kit developers <tq4802kit@example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "PC kit of the TQ4802 temperature transmitter")
# The first line of the package's description is the summary; CPack indents the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "The kit of the TQ4802, a temperature transmitter with four analogue
channels, four digital inputs and a Modbus-RTU serial link: thermocfg
configures and reads the module over its serial link, tq4802ctl does the same
from the command line and from scripts, linkterm is a serial and TCP/UDP
debugging terminal with a ping tool, and tq4802-sim plays the module on a
virtual serial port, for use without hardware.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://www.example.com")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from dpkg-shlibdeps; the Chinese texts of the windows need a Chinese
# serif face (宋体 is served by AR PL UMing or Noto Serif CJK), and the standard buttons of
# boxes take their Chinese texts from Qt's translations.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-arphic-uming | fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
