# Writes OUTPUT from TEMPLATE with the translations of its texts taken from the PO files
# PO_FILES (a ;-list of <code>.po files), through msgfmt: KIND "desktop" merges the desktop
# entry's Name, GenericName, Comment and Keywords, KIND "xml" the metainfo's translatable
# elements. A text without a translation in a PO file stays English for that language; with no
# PO files at all the template is copied as it is.
#   cmake -DKIND=desktop -DTEMPLATE=in -DOUTPUT=out -DPO_FILES="a.po;b.po" [-DMSGFMT=msgfmt]
#         -DWORK_DIR=dir -P merge_translations.cmake
foreach(var KIND TEMPLATE OUTPUT WORK_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "merge_translations: ${var} is not set")
  endif()
endforeach()
if(NOT MSGFMT)
  set(MSGFMT msgfmt)
endif()

if(NOT PO_FILES)
  configure_file(${TEMPLATE} ${OUTPUT} COPYONLY)
  return()
endif()

# msgfmt's bulk mode reads <dir>/LINGUAS and <dir>/<code>.po: lay the PO files out that way.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(codes "")
foreach(po ${PO_FILES})
  get_filename_component(code ${po} NAME_WE)
  file(COPY_FILE ${po} ${WORK_DIR}/${code}.po)
  string(APPEND codes "${code}\n")
endforeach()
file(WRITE ${WORK_DIR}/LINGUAS "${codes}")
# msgfmt knows which texts of an XML file to translate by the file's name.
if(KIND STREQUAL "xml")
  set(named_template ${WORK_DIR}/template.metainfo.xml)
else()
  set(named_template ${WORK_DIR}/template.desktop)
endif()
file(COPY_FILE ${TEMPLATE} ${named_template})

execute_process(
  COMMAND ${MSGFMT} --${KIND} --template=${named_template} -d ${WORK_DIR} -o ${OUTPUT}.tmp
  RESULT_VARIABLE status
  ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "msgfmt could not merge the translations into ${OUTPUT}:\n${errors}")
endif()
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
