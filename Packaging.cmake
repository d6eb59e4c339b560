# The Debian package, built by "cpack -G DEB" in a release build folder (make package).
set(CPACK_PACKAGE_NAME lichtorgel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Die Entwickler von Zazezoderazavezuro-Zevirivud")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Editor für die Lichtprogramme einer 5-Kanal-Lichtorgel")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER
  "Die Entwickler von Zazezoderazavezuro-Zevirivud <entwickler@zazezoderazavezuro.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The long description below the summary; CPack indents its lines.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Die Lichtorgel spielt ihre Muster aus einem EPROM: 16 Speicherbänke zu
256 Programmzellen, je Zelle fünf Lampenbits und ein Rücksprungbit. Der
Editor setzt die Bits Zelle für Zelle, zeigt sie auf fünf LEDs, spielt eine
Speicherbank im Tempo der Lichtorgel ab und lädt und speichert das ganze
EPROM als 4096 Byte große .epr-Datei für das EPROM-Programmiergerät.")
# The libraries the program links come from dpkg-shlibdeps. Qt's platform plugins are
# loaded at run time, not linked, so that one package is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# Qt's own dialog texts in German, and the face the window was laid out for: Liberation 2,
# which Debian 13 ships as fonts-liberation and Debian 12 as fonts-liberation2.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, fonts-liberation (>= 1:2) | fonts-liberation2")
# The folders' modes are the package's, not those the builder's umask gave the staged tree.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
