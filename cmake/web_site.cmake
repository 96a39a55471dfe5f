# The browser build of the game: quorvane.js, quorvane.wasm and quorvane.data (the files the
# game opens: the fontconfig setup and the scene texts).
# scripts/web.sh puts them into the site with the page around them.
set(QV_WEB_PREFIX "" CACHE PATH "Prefix of the libraries built for the browser")

# Libraries the static ones need that their pkg-config files leave to a shared link.
target_link_libraries(quorvane PRIVATE "-L${QV_WEB_PREFIX}/lib" -lexpat -lpng16 -lz)

set(page ${PROJECT_SOURCE_DIR}/src/app/web)
# SDL's audio would resume an audio context it made itself through these (the page makes its
# own, web_audio.cpp). They go through a file because a shell would read their "$".
set(library_funcs ${CMAKE_BINARY_DIR}/web_library_funcs.json)
file(WRITE ${library_funcs} "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
target_link_options(quorvane PRIVATE
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=67108864
  -sMAX_WEBGL_VERSION=2
  -sFORCE_FILESYSTEM=1
  -lidbfs.js
  "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','ccall','UTF8ToString','addRunDependency','removeRunDependency']"
  "-sEXPORTED_FUNCTIONS=['_main','_malloc','_free','_qv_web_share_answered','_qv_web_fetch_answered','_qv_web_song_worklet_failed','_qv_web_text_changed','_qv_web_field_at','_qv_web_font_added']"
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${library_funcs}
  # The fonts come from the page (src/app/web/page_fonts.js writes them into /fonts).
  "SHELL:--preload-file ${page}/fonts.conf@/etc/fonts/fonts.conf"
  # Every locale's compiled scene texts (about 70 KB), where the game looks beside its files.
  "SHELL:--preload-file ${CMAKE_BINARY_DIR}/locale@/locale"
  "SHELL:--exclude-file *.cmake")
set_property(TARGET quorvane APPEND PROPERTY LINK_DEPENDS ${page}/fonts.conf ${QV_SCENE_TEXT_FILES})
set_target_properties(quorvane PROPERTIES SUFFIX ".js")
