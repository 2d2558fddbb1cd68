# Formata (MODO=formatar) ou confere (MODO=conferir) os arquivos C++ rastreados pelo git com o
# .clang-format do projeto. Uso: cmake -DMODO=conferir -P cmake/FormatarFontes.cmake
# Só os rastreados: o que está em build/ ou fora do repositório não entra.
cmake_minimum_required(VERSION 3.25)
get_filename_component(raiz "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
if(NOT MODO)
  set(MODO formatar)
endif()

find_program(CLANG_FORMAT NAMES clang-format clang-format-14 REQUIRED)
find_program(GIT NAMES git REQUIRED)
execute_process(COMMAND ${GIT} ls-files -- "*.cpp" "*.h" "*.hpp" "*.cc"
  WORKING_DIRECTORY ${raiz} OUTPUT_VARIABLE saida RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "git ls-files falhou em ${raiz}")
endif()
string(REPLACE "\n" ";" arquivos "${saida}")
list(FILTER arquivos EXCLUDE REGEX "^$")

if(MODO STREQUAL "conferir")
  set(opcoes --dry-run -Werror)
elseif(MODO STREQUAL "formatar")
  set(opcoes -i)
else()
  message(FATAL_ERROR "MODO deve ser formatar ou conferir")
endif()

execute_process(COMMAND ${CLANG_FORMAT} --style=file ${opcoes} ${arquivos}
  WORKING_DIRECTORY ${raiz} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "Arquivos fora da formatação do projeto (acima). Para corrigir: cmake --build <pasta> --target format")
endif()
list(LENGTH arquivos total)
message(STATUS "Formatação (${MODO}): ${total} arquivos C++.")
