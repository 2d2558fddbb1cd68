# Confere que o vcpkg.json lista toda biblioteca que os arquivos CMake procuram (find_package,
# pkg_check_modules, pkg_search_module): sem isso, quem constrói no Windows ou no macOS com o vcpkg
# só descobre a falta no meio da construção. Falha nomeando cada biblioteca ou recurso que faltar.
# Uso: cmake -DRAIZ=<pasta do projeto> -P cmake/ConferirVcpkg.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED RAIZ)
  get_filename_component(RAIZ "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
endif()

# Nome procurado (sem caixa) -> porta do vcpkg, ou porta:recurso. "-" marca o que não é biblioteca.
set(PORTAS
  "pkgconfig=-" "threads=-"
  "nlohmann_json=nlohmann-json" "curl=curl" "libcurl=curl" "sqlite3=sqlite3" "openssl=openssl"
  "gtest=gtest" "gmock=gtest" "benchmark=benchmark" "cpp-httplib=cpp-httplib" "httplib=cpp-httplib"
  "xlsxwriter=libxlsxwriter" "libxlsxwriter=libxlsxwriter"
  "jpeg=libjpeg-turbo" "libjpeg=libjpeg-turbo" "turbojpeg=libjpeg-turbo" "libturbojpeg=libjpeg-turbo"
  "libjpeg-turbo=libjpeg-turbo"
  "libzip=libzip" "zip=libzip" "minizip=minizip" "expat=expat" "libxml2=libxml2" "libxml-2.0=libxml2"
  "zlib=zlib" "png=libpng" "libpng=libpng" "brotli=brotli"
  # Módulos do Qt 6: recursos da porta qtbase (o PrintSupport vem com as Widgets).
  "qt6=qtbase" "qt6::core=qtbase" "qt6::gui=qtbase:gui" "qt6::widgets=qtbase:widgets"
  "qt6::printsupport=qtbase:widgets" "qt6::concurrent=qtbase:concurrent" "qt6::test=qtbase:testlib"
  "qt6::network=qtbase:network" "qt6::sql=qtbase:sql")

function(porta_de NOME SAIDA)
  string(TOLOWER "${NOME}" Nome)
  foreach(Par IN LISTS PORTAS)
    string(REPLACE "=" ";" Par "${Par}")
    list(GET Par 0 Chave)
    list(GET Par 1 Valor)
    if(Chave STREQUAL Nome)
      set(${SAIDA} "${Valor}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${SAIDA} "?" PARENT_SCOPE)
endfunction()

# ---- O que o manifesto lista: "porta" e "porta:recurso".
file(READ "${RAIZ}/vcpkg.json" Manifesto)
set(Listadas "")
string(JSON Quantas LENGTH "${Manifesto}" dependencies)
math(EXPR Ultima "${Quantas} - 1")
foreach(I RANGE ${Ultima})
  string(JSON Tipo TYPE "${Manifesto}" dependencies ${I})
  if(Tipo STREQUAL "STRING")
    string(JSON Porta GET "${Manifesto}" dependencies ${I})
    list(APPEND Listadas "${Porta}")
    continue()
  endif()
  string(JSON Porta GET "${Manifesto}" dependencies ${I} name)
  list(APPEND Listadas "${Porta}")
  string(JSON Recursos ERROR_VARIABLE SemRecursos GET "${Manifesto}" dependencies ${I} features)
  if(SemRecursos)
    continue()
  endif()
  string(JSON NRecursos LENGTH "${Recursos}")
  if(NRecursos EQUAL 0)
    continue()
  endif()
  math(EXPR UltimoRecurso "${NRecursos} - 1")
  foreach(J RANGE ${UltimoRecurso})
    string(JSON TipoRecurso TYPE "${Recursos}" ${J})
    if(TipoRecurso STREQUAL "STRING")
      string(JSON Recurso GET "${Recursos}" ${J})
    else()
      string(JSON Recurso GET "${Recursos}" ${J} name)
    endif()
    list(APPEND Listadas "${Porta}:${Recurso}")
  endforeach()
endforeach()

# ---- O que os arquivos CMake procuram.
file(GLOB_RECURSE Arquivos RELATIVE "${RAIZ}" "${RAIZ}/CMakeLists.txt" "${RAIZ}/*/CMakeLists.txt" "${RAIZ}/*.cmake")
list(FILTER Arquivos EXCLUDE REGEX "^(build[^/]*|\\.git|\\.cache|vcpkg_installed)/")
set(Faltas "")

function(exigir NOME ONDE)
  porta_de("${NOME}" Porta)
  if(Porta STREQUAL "-")
    return()
  endif()
  if(Porta STREQUAL "?")
    list(APPEND Faltas "\"${NOME}\" (${ONDE}), sem porta do vcpkg conhecida: acrescente-a à tabela de cmake/ConferirVcpkg.cmake e ao vcpkg.json")
  else()
    string(REPLACE ":" ";" Partes "${Porta}")
    list(GET Partes 0 Base)
    if(NOT Base IN_LIST Listadas)
      list(APPEND Faltas "\"${Base}\" (${ONDE})")
    elseif(NOT Porta IN_LIST Listadas)
      list(GET Partes 1 Recurso)
      list(APPEND Faltas "recurso \"${Recurso}\" de \"${Base}\" (${ONDE})")
    endif()
  endif()
  set(Faltas "${Faltas}" PARENT_SCOPE)
endfunction()

set(PalavrasFindPackage REQUIRED QUIET CONFIG MODULE NO_MODULE GLOBAL EXACT OPTIONAL_COMPONENTS NO_POLICY_SCOPE
  BYPASS_PROVIDER NAMES CONFIGS HINTS PATHS PATH_SUFFIXES)
set(PalavrasPkg REQUIRED QUIET NO_CMAKE_PATH NO_CMAKE_ENVIRONMENT_PATH IMPORTED_TARGET GLOBAL)

foreach(Arquivo IN LISTS Arquivos)
  if(Arquivo STREQUAL "cmake/ConferirVcpkg.cmake")
    continue()
  endif()
  file(READ "${RAIZ}/${Arquivo}" Texto)
  # Comentários fora: um find_package comentado não é procurado.
  string(REGEX REPLACE "#[^\n]*" "" Texto "${Texto}")
  string(REGEX MATCHALL "(find_package|pkg_check_modules|pkg_search_module)[ \t]*\\([^)]*\\)" Chamadas "${Texto}")
  foreach(Chamada IN LISTS Chamadas)
    string(REGEX MATCH "^[a-z_]+" Comando "${Chamada}")
    string(REGEX REPLACE "^[a-z_]+[ \t]*\\(([^)]*)\\)$" "\\1" Argumentos "${Chamada}")
    string(REGEX REPLACE "[ \t\r\n]+" ";" Argumentos "${Argumentos}")
    list(FILTER Argumentos EXCLUDE REGEX "^$")
    list(POP_FRONT Argumentos Primeiro)
    if(Comando STREQUAL "find_package")
      set(Onde "find_package(${Primeiro}) em ${Arquivo}")
      exigir("${Primeiro}" "${Onde}")
      set(EmComponentes FALSE)
      foreach(Argumento IN LISTS Argumentos)
        if(Argumento STREQUAL "COMPONENTS")
          set(EmComponentes TRUE)
        elseif(Argumento IN_LIST PalavrasFindPackage)
          set(EmComponentes FALSE)
        elseif(EmComponentes)
          exigir("${Primeiro}::${Argumento}" "find_package(${Primeiro} ${Argumento}) em ${Arquivo}")
        endif()
      endforeach()
    else()
      # O primeiro argumento é o prefixo das variáveis; depois das opções vêm os módulos (com versão).
      foreach(Argumento IN LISTS Argumentos)
        if(NOT Argumento IN_LIST PalavrasPkg)
          string(REGEX REPLACE "[<>=].*$" "" Modulo "${Argumento}")
          exigir("${Modulo}" "${Comando}(${Modulo}) em ${Arquivo}")
        endif()
      endforeach()
    endif()
  endforeach()
endforeach()

list(REMOVE_DUPLICATES Faltas)
if(Faltas)
  list(JOIN Faltas "\n  " Texto)
  message(FATAL_ERROR "vcpkg.json não lista o que a construção procura:\n  ${Texto}")
endif()
message(STATUS "vcpkg.json lista todas as bibliotecas que os arquivos CMake procuram.")
