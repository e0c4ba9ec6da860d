# cmake -DHOST=<host tool> -DADDON=<the add-on library> -DSAMPLES=<samples folder>
# -DBROWSER=<browser stand-in> -DSCRIPT=<scripts/host> -DDIR=<work folder>
# -DPART=<keys|formulas|refusals|labels|builtin|settings|arguments> -P hostroad.cmake
#
# Each part is a test of its own with a folder of its own, so that the parts run side by side.
#
# The main road as the README's main-job command runs it: host --mode <mode> 2 <MOL file>,
# with BROWSER set to a stand-in that notes the address it is given. Each sample must open
# its dashboard query (abbreviations, multiple groups and aromatic bonds as the structures
# they stand for);
# a file without a structure opens nothing and the answer names the file in the reader's
# words, in every mode; without --mode the search asks first, the native dialog answers
# Cancel, nothing opens and the answer is true. The tool's exit status follows the answer.
cmake_policy(VERSION 3.25)
set(results "https://comptox.epa.gov/dashboard/dsstoxdb/results?")
set(exact "${results}utf8=%E2%9C%93&search=")
# Standard InChIKeys as published.
set(keys
  acetic_acid QTBSBXVTEAMEQO-UHFFFAOYSA-N
  benzene UHOVQNZJYSORNB-UHFFFAOYSA-N
  ethanol LFQSCWFLJHTTHZ-UHFFFAOYSA-N
  l_alanine QNAYBMKLOCPYGJ-REOHCLBHSA-N
  d_alanine QNAYBMKLOCPYGJ-UWTATZPHSA-N
  ammonium QGZKDVFQNNGYKY-UHFFFAOYSA-O
  sodium_acetate VMHLLURERBWHNL-UHFFFAOYSA-M
  methyl_radical WCYWZMWISLQXQU-UHFFFAOYSA-N
  methyl_radical_marker WCYWZMWISLQXQU-UHFFFAOYSA-N
  methane_13c VNWKTOKETHGBQD-OUBTZVSYSA-N
  chloroform_d HEDRZPFGACZZDS-MICDWDOJSA-N
  tetramethylammonium QEMXHQIAXOOASZ-UHFFFAOYSA-N
  benzoic_acid_cooh WPYMKLBDIGXBTP-UHFFFAOYSA-N
  benzoic_acid_cooh_nosap WPYMKLBDIGXBTP-UHFFFAOYSA-N
  toluene_ph YXFVVABEGXRONW-UHFFFAOYSA-N
  trifluorotoluene_cf3 GETTZEONDQJALK-UHFFFAOYSA-N
  trichloroethane_mul UOCLXMDMGBRAIB-UHFFFAOYSA-N
  trichloroethane_mul_nobrackets UOCLXMDMGBRAIB-UHFFFAOYSA-N
  benzimidazole_aromatic HYZJCKYKOHLVJF-UHFFFAOYSA-N
  aminothiazole_aromatic RAIPHJJURHTUIC-UHFFFAOYSA-N
  pyridinium_aromatic JUJWROOIHBZHMG-UHFFFAOYSA-O)

set(parts keys formulas refusals labels builtin settings arguments)
if(NOT PART IN_LIST parts)
  message(FATAL_ERROR "PART is one of ${parts}, not \"${PART}\"")
endif()
file(REMOVE_RECURSE "${DIR}")
file(MAKE_DIRECTORY "${DIR}/user" "${DIR}/home")
set(log "${DIR}/browser.log")
set(failures "")

# Runs the host tool with the arguments given; Out is its exit status, a line break and its
# output, Opened what the browser was asked to open (empty for nothing).
function(run_host_args out opened)
  file(REMOVE "${log}")
  # A home of its own, so that nothing the run makes in the user's folders reaches the real
  # ones.
  set(home "${DIR}/home")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env "BROWSER=${BROWSER}" "TBX_BROWSER_LOG=${log}"
            "TBX_REGISTRY_DIR=${DIR}/user" "HOME=${home}" "XDG_DATA_HOME=${home}/.local/share"
            "XDG_CONFIG_HOME=${home}/.config" "XDG_CACHE_HOME=${home}/.cache"
            "${HOST}" ${ARGN}
    OUTPUT_VARIABLE o ERROR_VARIABLE e RESULT_VARIABLE rc)
  set(text "")
  if(EXISTS "${log}")
    file(READ "${log}" text)
    string(STRIP "${text}" text)
  endif()
  set(${out} "${rc}\n${o}${e}" PARENT_SCOPE)
  set(${opened} "${text}" PARENT_SCOPE)
endfunction()

# The same on a MOL file with the search command: host [ARGN] 2 File.
function(run_host_on file out opened)
  run_host_args(o t ${ARGN} 2 "${file}")
  set(${out} "${o}" PARENT_SCOPE)
  set(${opened} "${t}" PARENT_SCOPE)
endfunction()

# The same on a sample by its name.
function(run_host sample out opened)
  run_host_on("${SAMPLES}/${sample}.mol" o t ${ARGN})
  set(${out} "${o}" PARENT_SCOPE)
  set(${opened} "${t}" PARENT_SCOPE)
endfunction()

# The search in mode 0 on a file opens the query of the key.
function(expect_key file key)
  run_host_on("${file}" out opened --mode 0)
  if(NOT opened STREQUAL "${exact}${key}" OR NOT out MATCHES "^0\n")
    set(failures "${failures}mode 0, ${file}: opened \"${opened}\", expected key ${key}\n${out}\n"
        PARENT_SCOPE)
  endif()
endfunction()

# The same on each of a list of names and keys: the file <Path><name>.mol.
function(expect_keys path)
  list(LENGTH ARGN n)
  math(EXPR last "${n} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR k "${i} + 1")
    list(GET ARGN ${i} name)
    list(GET ARGN ${k} key)
    expect_key("${path}${name}.mol" ${key})
  endforeach()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

if(PART STREQUAL "keys")
  expect_keys("${SAMPLES}/" ${keys})
endif()

# The formula modes: every character of the gross formula as "%" and two upper-case hex digits.
set(formulas
  1 acetic_acid %43%32%48%34%4F%32
  1 benzene %43%36%48%36
  2 ammonium %48%34%4E%28%2B%29
  2 methane_13c %28%31%33%29%43%48%34
  1 tetramethylammonium %43%34%48%31%32%4E%28%2B%29
  1 benzoic_acid_cooh %43%37%48%36%4F%32
  1 trichloroethane_mul %43%32%48%33%43%6C%33
  1 trichloroethane_mul_nobrackets %43%32%48%33%43%6C%33)
if(PART STREQUAL "formulas")
  list(LENGTH formulas n)
  math(EXPR last "${n} - 1")
  foreach(i RANGE 0 ${last} 3)
    math(EXPR s "${i} + 1")
    math(EXPR f "${i} + 2")
    list(GET formulas ${i} mode)
    list(GET formulas ${s} sample)
    list(GET formulas ${f} encoded)
    if(mode EQUAL 1)
      set(query "formula=1&isotopes=1&search=")
    else()
      set(query "formula=1&isotopes=0&search=")
    endif()
    run_host(${sample} out opened --mode ${mode})
    if(NOT opened STREQUAL "${results}${query}${encoded}" OR NOT out MATCHES "^0\n")
      string(APPEND failures "mode ${mode}, ${sample}: opened \"${opened}\"\n${out}\n")
    endif()
  endforeach()
endif()

# The search on a file in a mode opens nothing and answers false with Reason as last error.
function(expect_refusal file mode reason)
  run_host_on("${file}" out opened --mode ${mode})
  string(FIND "${out}" "answer: false\n  last error: ${reason}\n" at)
  if(NOT opened STREQUAL "" OR at EQUAL -1 OR NOT out MATCHES "^1\n")
    set(failures "${failures}mode ${mode}, ${file}: opened \"${opened}\"\n${out}\n" PARENT_SCOPE)
  endif()
endfunction()

set(bad "${DIR}/bad")
file(MAKE_DIRECTORY "${bad}")

# The trifluorotoluene sample with another alias on its labelled atom, in the file Out.
file(READ "${SAMPLES}/trifluorotoluene_cf3.mol" cf3_sample)
function(write_alias_sample alias out)
  string(REPLACE "\nCF3\n" "\n${alias}\n" text "${cf3_sample}")
  file(WRITE "${out}" "${text}")
endfunction()

if(PART STREQUAL "refusals")
  # Files that give no structure: the last error says why, naming the file, in every mode.
  file(WRITE "${bad}/empty.mol" "")
  file(READ "${SAMPLES}/benzene.mol" head LIMIT 120)
  file(WRITE "${bad}/truncated.mol" "${head}")
  file(COPY_FILE "${HOST}" "${bad}/binary.mol")
  foreach(mode 0 1 2)
    expect_refusal("${bad}/empty.mol" ${mode}
                   "Cannot read chemical structure from empty mol-file ${bad}/empty.mol")
    # The reader's reason goes with the file's name: the record, its line and field.
    expect_refusal("${bad}/truncated.mol" ${mode}
                   "Cannot read chemical structure from mol-file ${bad}/truncated.mol: record \"benzene\", atom line 2 of the 6 the counts line gives: the file ends")
    expect_refusal("${bad}/binary.mol" ${mode} "File ${bad}/binary.mol is not textual")
  endforeach()
  # The alias on a carbon atom: other programs read the carbon, the alias names a group.
  string(REPLACE "2.8000    0.0000 R   " "2.8000    0.0000 C   " on_carbon "${cf3_sample}")
  file(WRITE "${bad}/cf3_on_carbon.mol" "${on_carbon}")
  foreach(mode 0 1 2)
    expect_refusal("${bad}/cf3_on_carbon.mol" ${mode}
                   "Atom 7 (C) carries the alias \"CF3\", which names another group than its element: programs that read the element and programs that read the alias read two compounds, so the structure cannot be named in mol-file ${bad}/cf3_on_carbon.mol")
  endforeach()

  # A polymer (a repeat unit "n+1" between end groups) is no one molecule: the exact-structure
  # search refuses it naming the file, the formula search answers its repeat formula.
  set(atom "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n")
  string(REPEAT "${atom}" 4 atoms)
  file(WRITE "${bad}/polyethylene.mol"
       "polyethylene\n  -ZYXDRAW-01012412002D\n\n  4  3  0  0  0  0  0  0  0  0999 V2000\n${atoms}"
       "  1  2  1  0  0  0  0\n  2  3  1  0  0  0  0\n  3  4  1  0  0  0  0\n"
       "M  STY  1   1 SRU\nM  SAL   1  2   2   3\nM  SBL   1  2   1   3\nM  SMT   1 n+1\nM  END\n")
  expect_refusal("${bad}/polyethylene.mol" 0
                 "The structure is a polymer (it holds a repeat unit), which no standard InChI describes in mol-file ${bad}/polyethylene.mol")
  run_host_on("${bad}/polyethylene.mol" out opened --mode 1)
  # C2H6, a middle dot, [C2H4]n+1.
  set(repeat "%43%32%48%36%C2%B7%5B%43%32%48%34%5D%6E%2B%31")
  if(NOT opened STREQUAL "${results}formula=1&isotopes=1&search=${repeat}" OR NOT out MATCHES "^0\n")
    string(APPEND failures "mode 1, ${bad}/polyethylene.mol: opened \"${opened}\"\n${out}\n")
  endif()

  # An atom of no element (a label nothing reads, a label naming a kind of group, a label
  # nested deeper than any label can be): no key and no formula query, and every mode says so,
  # naming the record, the atom's line and its label (a long one cut to 40 characters).
  set(unknown "The chemical structure contains unknown atom(s): record \"trifluorotoluene, the trifluoromethyl as the alias \"CF3\" on an R atom\", atom line 7")
  string(REPEAT "(" 20000 open)
  string(REPEAT ")" 20000 close)
  foreach(alias Qzx Ar "${open}CH3${close}")
    string(LENGTH "${alias}" n)
    string(SUBSTRING "${alias}" 0 40 shown)
    if(n GREATER 40)
      string(APPEND shown "...")
    endif()
    write_alias_sample("${alias}" "${bad}/unknown_alias_${n}.mol")
    foreach(mode 0 1 2)
      expect_refusal("${bad}/unknown_alias_${n}.mol" ${mode}
                     "${unknown}: \"${shown}\" names no element or group in mol-file ${bad}/unknown_alias_${n}.mol")
    endforeach()
  endforeach()
endif()

# Abbreviations of drawing programs on the toluene carbon: the keys of the molecules they
# stand for (published standard InChIKeys), through the shipped EXPAND.TXT and the label
# reader: acetophenone, phenyl acetate, acetanilide, propylbenzene, biphenyl, toluene,
# anisole, methyl benzoate, tert-butyl benzoate, phenyl p-tolyl sulfone, phenylphosphonic
# acid.
set(labels
  Ac KWOLFJPFCHCOCG-UHFFFAOYSA-N
  OAc IPBVNPXQWQGGJP-UHFFFAOYSA-N
  NHAc FZERHIULMFGESH-UHFFFAOYSA-N
  Pr ODLMAHJVESYWTB-UHFFFAOYSA-N
  Ph ZUOUZKKEUPVFJK-UHFFFAOYSA-N
  Me YXFVVABEGXRONW-UHFFFAOYSA-N
  OMe RDOXTESZEPMUJZ-UHFFFAOYSA-N
  CO2Me QPJVMBTYPHYUOC-UHFFFAOYSA-N
  Boc LYDRKKWPKKEMNZ-UHFFFAOYSA-N
  Ts YBRXHRWLEFCFEG-UHFFFAOYSA-N
  PO3H2 QLZHNIAADXEJJP-UHFFFAOYSA-N)
if(PART STREQUAL "labels")
  foreach(alias IN LISTS labels)
    # Every other entry is a key.
    if(NOT alias MATCHES "^[A-Z]+-[A-Z]+-[A-Z]$")
      write_alias_sample("${alias}" "${bad}/label_${alias}.mol")
    endif()
  endforeach()
  expect_keys("${bad}/label_" ${labels})
endif()

# The host tool and the library copied to a folder of their own, without EXPAND.TXT beside
# or above them: the abbreviations built into the library read all the same (propoxybenzene,
# acetanilide), never as praseodymium or actinium.
if(PART STREQUAL "builtin")
  set(inst "${DIR}/inst/bin")
  file(MAKE_DIRECTORY "${inst}")
  get_filename_component(host_name "${HOST}" NAME)
  get_filename_component(addon_name "${ADDON}" NAME)
  file(COPY_FILE "${HOST}" "${inst}/${host_name}")
  file(COPY_FILE "${ADDON}" "${inst}/${addon_name}")
  file(CHMOD "${inst}/${host_name}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  if(EXISTS "${DIR}/inst/EXPAND.TXT" OR EXISTS "${inst}/EXPAND.TXT")
    string(APPEND failures "an EXPAND.TXT beside the copied tool\n")
  endif()
  set(HOST "${inst}/${host_name}")
  set(builtin OPr DSNYFFJTZPIKFZ-UHFFFAOYSA-N NHAc FZERHIULMFGESH-UHFFFAOYSA-N)
  foreach(alias OPr NHAc)
    write_alias_sample("${alias}" "${bad}/builtin_${alias}.mol")
  endforeach()
  expect_keys("${bad}/builtin_" ${builtin})
endif()

if(PART STREQUAL "settings")
  # The user's settings: asking first by default, and the dialog stand-in answers Cancel.
  run_host(benzene out opened)
  if(NOT opened STREQUAL "" OR NOT out MATCHES "^0\n.*answer: true")
    string(APPEND failures "without --mode: opened \"${opened}\"\n${out}\n")
  endif()
  if(EXISTS "${DIR}/user/registry.dat")
    string(APPEND failures "the user's settings were written\n")
  endif()
endif()

# The command line, read whole before anything is done: options in any order, each once;
# each row the exit status, the arguments (MOL for the benzene sample), a text the output must
# hold and what the browser must have been asked to open ("-" for nothing). A row that stops
# the tool (2) prints the usage line and loads nothing.
set(benzene_formula "${results}formula=1&isotopes=1&search=%43%36%48%36")
set(arguments
  "0||Commands: |-"
  "0|--mode 0 --close-boxes 2 MOL|Execute command 2|${exact}UHOVQNZJYSORNB-UHFFFAOYSA-N"
  "0|2 MOL --mode 1|Execute command 2|${benzene_formula}"
  "0|--close-boxes 2 --mode 1 MOL|Execute command 2|${benzene_formula}"
  "0|--mode 1 -- 2 MOL|Execute command 2|${benzene_formula}"
  "1|--mode 0 -7 MOL|Execute command -7 on|-"
  "2|--mode 1 2 MOL --mode 0|--mode is given twice|-"
  "2|--close-boxes --close-boxes|--close-boxes is given twice|-"
  "2|--library a --library b|--library is given twice|-"
  "2|2 MOL --mode|--mode needs a value|-"
  "2|--mode 3 2 MOL|--mode takes 0, 1 or 2, not \"3\"|-"
  "2|--mode=1 2 MOL|unknown option \"--mode=1\"|-"
  "2|--verbose|unknown option \"--verbose\"|-"
  "2|-x 2 MOL|unknown option \"-x\"|-"
  "2|MOL|needs a command ID before it|-"
  "2|--mode 0 MOL|needs a command ID before it|-"
  "2|2|the command 2 needs a MOL file|-"
  "2|two MOL|the command ID \"two\" is no 32-bit decimal number|-"
  "2|2x MOL|the command ID \"2x\" is no 32-bit decimal number|-"
  "2|+2 MOL|the command ID \"+2\" is no 32-bit decimal number|-"
  "2|0x2 MOL|the command ID \"0x2\" is no 32-bit decimal number|-"
  "2|2147483648 MOL|the command ID \"2147483648\" is no 32-bit decimal number|-"
  "2|-2147483649 MOL|the command ID \"-2147483649\" is no 32-bit decimal number|-"
  "2|99999999999999999999999999 MOL|is no 32-bit decimal number|-"
  "2|2 MOL MOL|one command ID and one MOL file at most, not 3 arguments|-"
  "2|-- --mode 0 2 MOL|one command ID and one MOL file at most, not 4 arguments|-")
if(PART STREQUAL "arguments")
  foreach(row IN LISTS arguments)
    string(REPLACE "|" ";" fields "${row}")
    list(GET fields 0 status)
    list(GET fields 1 words)
    list(GET fields 2 said)
    list(GET fields 3 address)
    string(REPLACE " " ";" words "${words}")
    list(TRANSFORM words REPLACE "^MOL$" "${SAMPLES}/benzene.mol")
    run_host_args(out opened ${words})
    if(address STREQUAL "-")
      set(address "")
    endif()
    string(FIND "${out}" "${said}" at)
    set(bad_row OFF)
    if(NOT out MATCHES "^${status}\n" OR at EQUAL -1 OR NOT opened STREQUAL "${address}")
      set(bad_row ON)
    endif()
    if(status EQUAL 2 AND (NOT out MATCHES "\nusage: host " OR out MATCHES "Add-on:"))
      set(bad_row ON)
    endif()
    if(bad_row)
      string(APPEND failures "host ${words}: expected exit status ${status}, \"${said}\", opened "
             "\"${address}\"; opened \"${opened}\"\n${out}\n")
    endif()
  endforeach()
  if(EXISTS "${DIR}/user/registry.dat")
    string(APPEND failures "the user's settings were written\n")
  endif()

  # A folder whose path holds blanks and letters beyond ASCII: the tool loads the add-on from
  # there and the search reads the MOL file there. The add-on takes the file's path in the
  # system's code page (Windows-1252 here), so a letter that code page lacks is refused.
  set(odd "${DIR}/Prüf Ordner ä")
  file(MAKE_DIRECTORY "${odd}")
  file(COPY "${SAMPLES}/benzene.mol" "${ADDON}" DESTINATION "${odd}")
  get_filename_component(addon_name "${ADDON}" NAME)
  run_host_on("${odd}/benzene.mol" out opened --mode 0 --library "${odd}/${addon_name}")
  if(NOT opened STREQUAL "${exact}UHOVQNZJYSORNB-UHFFFAOYSA-N" OR NOT out MATCHES "^0\n")
    string(APPEND failures "the add-on and benzene in \"${odd}\": opened \"${opened}\"\n${out}\n")
  endif()
  set(greek "${DIR}/Ordner α")
  file(MAKE_DIRECTORY "${greek}")
  file(COPY "${SAMPLES}/benzene.mol" DESTINATION "${greek}")
  run_host_on("${greek}/benzene.mol" out opened --mode 0)
  if(NOT out MATCHES "^2\n" OR NOT out MATCHES "holds letters the system's code page \\(1252\\) cannot hold" OR
     out MATCHES "Add-on:" OR NOT opened STREQUAL "")
    string(APPEND failures "benzene in \"${greek}\": expected the path refused\n${out}\n")
  endif()

  # The main job's script refuses a faulty command line before it installs or builds
  # anything: run from a copy in a folder of its own, where no build could start (a script
  # that went on would find no scripts/setup there and fail without the refusal's words).
  set(repo "${DIR}/script_repo")
  file(MAKE_DIRECTORY "${repo}/scripts")
  file(COPY_FILE "${SCRIPT}" "${repo}/scripts/host")
  file(CHMOD "${repo}/scripts/host" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  set(script_arguments
    "MOL 2 3|the search mode is 0 (InChIKey), 1 (formula) or 2 (formula with isotopes), not \"3\""
    "MOL 2 01|not \"01\""
    "MOL 2 -0|not \"-0\""
    "MOL two|the command ID \"two\" is no 32-bit decimal number"
    "MOL +2|the command ID \"+2\" is no 32-bit decimal number"
    "MOL 0x2|the command ID \"0x2\" is no 32-bit decimal number"
    "MOL 2147483648|the command ID \"2147483648\" is no 32-bit decimal number"
    "MOL -2147483649|the command ID \"-2147483649\" is no 32-bit decimal number"
    "MOL 000000000002147483648|the command ID \"000000000002147483648\" is no 32-bit decimal number"
    "MOL 2 0 extra|one MOL file, one command ID and one search mode at most, not 4 arguments"
    "MOL -- 2 0|one MOL file, one command ID and one search mode at most, not 4 arguments")
  foreach(row IN LISTS script_arguments)
    string(REPLACE "|" ";" fields "${row}")
    list(GET fields 0 words)
    list(GET fields 1 said)
    string(REPLACE " " ";" words "${words}")
    list(TRANSFORM words REPLACE "^MOL$" "${SAMPLES}/benzene.mol")
    execute_process(COMMAND ${CMAKE_COMMAND} -E env "BROWSER=${BROWSER}"
                            "${repo}/scripts/host" ${words}
                    OUTPUT_VARIABLE o ERROR_VARIABLE e RESULT_VARIABLE rc)
    string(FIND "${o}${e}" "${said}" at)
    if(NOT rc EQUAL 2 OR at EQUAL -1 OR NOT "${o}${e}" MATCHES "usage: scripts/host " OR
       "${o}${e}" MATCHES "building")
      list(JOIN words " " shown)
      string(APPEND failures "scripts/host ${shown}: expected exit status 2 and \"${said}\" "
             "before any build; exit status ${rc}\n${o}${e}\n")
    endif()
  endforeach()
endif()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
set(done
  keys "every sample opened its InChIKey query"
  formulas "the formula modes opened their queries"
  refusals "files without a structure or with unknown atoms opened nothing and said why, in every mode"
  labels "every abbreviation opened the key of the molecule it stands for"
  builtin "without EXPAND.TXT the built-in abbreviations opened their keys"
  settings "without a mode the search asked, was cancelled and left the user's settings alone"
  arguments "every command line gave its exit status, the faulty ones the usage line (the main job's script's before it built anything), and a folder of blanks and letters beyond ASCII held the add-on and the MOL file")
list(FIND done "${PART}" at)
math(EXPR at "${at} + 1")
list(GET done ${at} text)
message(STATUS "host road, ${PART}: ${text}")
