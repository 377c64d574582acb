# SPDX-License-Identifier: GPL-3.0-or-later
# The game's data, its launcher and metadata, and the icons and screenshots painted at build
# time like the skins (included by CMakeLists.txt when the game itself is built).
install(DIRECTORY ${MIVARA_RUNTIME_DIR}/Skins ${MIVARA_RUNTIME_DIR}/media ${MIVARA_RUNTIME_DIR}/help
        DESTINATION ${MIVARA_INSTALL_DATADIR})

configure_file(org.mivara.Mivara.metainfo.xml.in ${dist}/org.mivara.Mivara.metainfo.xml @ONLY)
install(FILES org.mivara.Mivara.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${dist}/org.mivara.Mivara.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# --- Icons, painted at build time like the skins -------------------------------------------
set(icons ${dist}/icons)
set(iconFiles ${icons}/hicolor/scalable/apps/org.mivara.Mivara.svg)
foreach(size 16 22 24 32 48 64 128 256)
  list(APPEND iconFiles ${icons}/hicolor/${size}x${size}/apps/org.mivara.Mivara.png)
endforeach()
add_custom_command(OUTPUT ${iconFiles}
                   COMMAND mivara-icongen ${icons}
                   DEPENDS mivara-icongen
                   COMMENT "Painting the game's icons"
                   VERBATIM)
add_custom_target(mivara_icons ALL DEPENDS ${iconFiles})
install(DIRECTORY ${icons}/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

# --- Screenshots for the metadata, drawn by the render tool ------------------------------
set(shots)
foreach(skin "Mivara 800-600" "Mivara 1024-768 Night")
  string(TOLOWER "${skin}" shotName)
  string(REPLACE "mivara " "solo-" shotName "${shotName}")
  string(REPLACE " " "-" shotName "${shotName}")
  set(SHOT ${dist}/screenshots/${shotName}.bmp)
  configure_file(screenshot.trace ${dist}/screenshots/${shotName}.trace @ONLY)
  add_custom_command(OUTPUT ${dist}/screenshots/${shotName}.png
                     COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=dummy
                             LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0
                             $<TARGET_FILE:mivara-trace> --render --skin ${skin}
                             ${dist}/screenshots/${shotName}.trace > ${dist}/screenshots/${shotName}.log
                     COMMAND mivara-icongen --png ${SHOT} ${dist}/screenshots/${shotName}.png
                     DEPENDS mivara-trace mivara-icongen mivara_skin_assets
                             ${dist}/screenshots/${shotName}.trace
                     COMMENT "Drawing the screenshot ${shotName}"
                     VERBATIM)
  list(APPEND shots ${dist}/screenshots/${shotName}.png)
endforeach()
add_custom_target(mivara_screenshots ALL DEPENDS ${shots})
