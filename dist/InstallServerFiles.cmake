# SPDX-License-Identifier: GPL-3.0-or-later
# At install time: the dedicated server's systemd unit and its rooms' settings. A system
# install (prefix /usr, as the Debian package is) keeps the settings in /etc; any other
# prefix in its own etc/. The unit names the installed program and that settings file.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(MIVARA_CONFIG_DIR /etc/mivara)
else()
  set(MIVARA_CONFIG_DIR ${CMAKE_INSTALL_PREFIX}/etc/mivara)
endif()
set(MIVARA_BINDIR ${CMAKE_INSTALL_PREFIX}/${MIVARA_INSTALL_BINDIR})
set(staged ${MIVARA_DIST_STAGE})
configure_file(${MIVARA_DIST_SOURCE}/mivara-server.service.in ${staged}/mivara-server.service @ONLY)
configure_file(${MIVARA_DIST_SOURCE}/mivara-server.ini ${staged}/server.ini COPYONLY)
# Debian keeps system units in /lib/systemd/system.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(unitDir /lib/systemd/system)
else()
  set(unitDir ${CMAKE_INSTALL_PREFIX}/lib/systemd/system)
endif()
file(INSTALL ${staged}/mivara-server.service DESTINATION ${unitDir})
file(INSTALL ${staged}/server.ini DESTINATION ${MIVARA_CONFIG_DIR})
