# Pacote Debian (cpack -G DEB): o programa com o logotipo e o catálogo de tradução do Qt ao lado, a entrada
# do menu e o ícone. As dependências saem do próprio binário (dpkg-shlibdeps), mais a fonte e os certificados.
set(TARVELINDARO_PACOTE_FONTE "fonts-crosextra-carlito" CACHE STRING "Pacote Debian da fonte de que as janelas precisam")
set(TARVELINDARO_MANTENEDOR "Tarvelindaro <suporte@tarvelindaro.com.br>" CACHE STRING
  "Mantenedor do pacote Debian (Nome <e-mail>)")

include(GNUInstallDirs)
set(TARVELINDARO_NOME_PACOTE tarvelindaro-consulta)
set(TARVELINDARO_PASTA_DOC ${CMAKE_INSTALL_DATADIR}/doc/${TARVELINDARO_NOME_PACOTE})

# O catálogo do Qt vai junto: numa máquina sem qt6-translations-l10n os botões e diálogos do próprio Qt
# ainda saem em português (o início procura primeiro em languages/ ao lado do executável).
find_package(Qt6 REQUIRED COMPONENTS Core)
set(TARVELINDARO_CATALOGO_QT ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_TRANSLATIONS}/qtbase_pt_BR.qm)
if(NOT EXISTS ${TARVELINDARO_CATALOGO_QT})
  message(FATAL_ERROR "Catálogo de tradução do Qt não encontrado: ${TARVELINDARO_CATALOGO_QT} "
    "(instale qt6-translations-l10n)")
endif()
install(FILES ${TARVELINDARO_CATALOGO_QT} DESTINATION ${TARVELINDARO_PASTA_PROGRAMA}/languages)

if(NOT WIN32)
  # Direitos e histórico de versões: o Debian os exige em /usr/share/doc/<pacote>, o histórico compactado.
  string(TIMESTAMP TARVELINDARO_DATA_VERSAO "%a, %d %b %Y %H:%M:%S +0000" UTC)
  configure_file(${PROJECT_SOURCE_DIR}/recursos/debian/changelog.in
    ${CMAKE_BINARY_DIR}/pacote/changelog @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/recursos/debian/TarvelindaroConsulta.1
    ${CMAKE_BINARY_DIR}/pacote/TarvelindaroConsulta.1 COPYONLY)
  # -n: sem nome nem data dentro do .gz, para o mesmo conteúdo dar o mesmo arquivo.
  execute_process(COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/pacote/changelog ${CMAKE_BINARY_DIR}/pacote/TarvelindaroConsulta.1
    RESULT_VARIABLE TARVELINDARO_GZIP)
  if(NOT TARVELINDARO_GZIP EQUAL 0)
    message(FATAL_ERROR "gzip falhou ao compactar o histórico de versões e o manual do pacote")
  endif()
  install(FILES ${CMAKE_BINARY_DIR}/pacote/changelog.gz ${PROJECT_SOURCE_DIR}/recursos/debian/copyright
    DESTINATION ${TARVELINDARO_PASTA_DOC})
  install(FILES ${CMAKE_BINARY_DIR}/pacote/TarvelindaroConsulta.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${TARVELINDARO_NOME_PACOTE})
set(CPACK_PACKAGE_VENDOR "Tarvelindaro")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${TARVELINDARO_MANTENEDOR})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "consulta de insumos e composições do SINAPI")
set(CPACK_PACKAGE_INSTALL_DIRECTORY ${TARVELINDARO_NOME_PACOTE})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Pastas 0755 qualquer que seja a umask de quem empacota.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TARVELINDARO_MANTENEDOR})
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${SITE_PRODUTO})
# A primeira linha do campo Description é o resumo acima; o CPack recua cada linha deste texto.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Cliente de mesa, em português do Brasil, para consultar os custos de
referência do SINAPI: insumos e composições por código ou descrição, por
estado ou média nacional, regime de encargos e mês de referência.

Mostra preços, itens analíticos, composição explodida e o gráfico do
histórico de preços, com um cache local das páginas de resultado.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps não vê o que o programa abre em tempo de execução: a fonte das janelas e as
# autoridades certificadoras do sistema, sem as quais nenhuma conexão HTTPS é aceita.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${TARVELINDARO_PACOTE_FONTE}, ca-certificates")

include(CPack)
