#!/usr/bin/python3
"""Leitor independente da planilha do orçamento: cada célula com o tipo, a fórmula (se houver) e o valor
guardado, em JSON, para o teste comparar."""
import datetime
import json
import sys

import openpyxl

formulas = openpyxl.load_workbook(sys.argv[1])
valores = openpyxl.load_workbook(sys.argv[1], data_only=True)
saida = {"abas": []}
for folha in formulas.worksheets:
    guardados = valores[folha.title]
    celulas = {}
    for linha in folha.iter_rows():
        for c in linha:
            if c.value is None:
                continue
            valor = guardados[c.coordinate].value
            if isinstance(valor, (datetime.datetime, datetime.date)):
                valor = valor.strftime("%Y-%m-%d")
            celulas[c.coordinate] = {
                "tipo": c.data_type,
                "formula": c.value if c.data_type == "f" else None,
                "valor": valor,
                "formato": c.number_format,
                "negrito": bool(c.font and c.font.b),
            }
    saida["abas"].append({"nome": folha.title, "celulas": celulas})
json.dump(saida, sys.stdout, ensure_ascii=False)
