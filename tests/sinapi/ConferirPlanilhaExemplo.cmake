# Roda scripts/planilha-exemplo.sh com uma pasta de construção vazia e importa a planilha escrita no serviço
# de demonstração. Parâmetros: RAIZ (o projeto), SERVICO (o executável servico-demo), PASTA (de trabalho).
file(REMOVE_RECURSE ${PASTA})
file(MAKE_DIRECTORY ${PASTA})
set(Planilha "${PASTA}/SINAPI_Referência_2025_01.xlsx")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env TARVELINDARO_PLANILHA_CONSTRUCAO=${PASTA}/construcao
    bash ${RAIZ}/scripts/planilha-exemplo.sh ${Planilha}
  RESULT_VARIABLE Codigo OUTPUT_VARIABLE Saida ERROR_VARIABLE Saida)
if(NOT Codigo EQUAL 0 OR NOT EXISTS ${Planilha})
  message(FATAL_ERROR "scripts/planilha-exemplo.sh falhou (${Codigo}):\n${Saida}")
endif()
execute_process(
  COMMAND ${SERVICO} --estado ${PASTA}/estado --importar ${Planilha}
  RESULT_VARIABLE Codigo OUTPUT_VARIABLE Saida ERROR_VARIABLE Saida)
if(NOT Codigo EQUAL 0)
  message(FATAL_ERROR "A importação da planilha de exemplo falhou (${Codigo}):\n${Saida}")
endif()
if(NOT EXISTS ${PASTA}/estado/catalogo-sinapi.db)
  message(FATAL_ERROR "A importação não gravou o catálogo:\n${Saida}")
endif()
message(STATUS "${Saida}")
file(REMOVE_RECURSE ${PASTA})
