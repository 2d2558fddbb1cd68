#!/usr/bin/python3
"""Leitor independente do XLSX exportado: descreve a pasta em JSON para o teste comparar."""
import datetime
import json
import sys

import openpyxl

pasta = openpyxl.load_workbook(sys.argv[1])
saida = {"abas": []}
for folha in pasta.worksheets:
    celulas = {}
    for linha in folha.iter_rows():
        for c in linha:
            if c.value is None:
                continue
            valor = c.value
            if isinstance(valor, (datetime.datetime, datetime.date)):
                valor = valor.strftime("%Y-%m-%d")
            celulas[c.coordinate] = {
                "tipo": c.data_type,
                "valor": valor,
                "formato": c.number_format,
                "negrito": bool(c.font and c.font.b),
            }
    larguras = {k: d.width for k, d in folha.column_dimensions.items() if d.width}
    saida["abas"].append({
        "nome": folha.title,
        "congelado": folha.freeze_panes,
        "filtro": folha.auto_filter.ref,
        "larguras": larguras,
        "celulas": celulas,
    })
json.dump(saida, sys.stdout, ensure_ascii=False)
