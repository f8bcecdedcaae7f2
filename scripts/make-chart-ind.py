#!/usr/bin/env python3
"""Writes resources/Chart.ind, the indicator library shipped with the program.

The definitions below are in the text form the configuration dialog shows (UTF-8 here);
the library file holds them as XML whose text values are GBK bytes, which is how the
program reads and writes it. Run after editing a definition:
    python3 scripts/make-chart-ind.py
"""
import os
import re
from xml.sax.saxutils import escape

GROUPS = ["趋向类指标", "反趋向类指标", "能量类指标", "压力支撑指标", "其他指标"]

DEFINITIONS = r"""
TECHNAME:=MACD;
TECHTITLE:=指数平滑异同平均线;
TECHGROUP:=趋向类指标;
TECHWIN:=1;
SHORT:=INPUT(2,200,12,12);
LONG:=INPUT(2,200,26,26);
MID:=INPUT(2,200,9,9);
DIF:EMA(CLOSE,SHORT)-EMA(CLOSE,LONG);
DEA:EMA(DIF,MID);
MACD:(DIF-DEA)*2;
COLORSTICK(MACD,COLORRED,COLORGREEN);
* DIF 是收盘价短期与长期指数平均的差, DEA 是 DIF 的指数平均, MACD 柱为两者差的两倍.
* DIF 上穿 DEA 为买入信号, 下穿为卖出信号.
====
TECHNAME:=DMI;
TECHTITLE:=趋向指标;
TECHGROUP:=趋向类指标;
TECHWIN:=1;
N:=INPUT(2,90,14,14);
M:=INPUT(2,60,6,6);
MTR:=SUM(MAX(MAX(HIGH-LOW,ABS(HIGH-REF(CLOSE,1))),ABS(LOW-REF(CLOSE,1))),N);
HD:=HIGH-REF(HIGH,1);
LD:=REF(LOW,1)-LOW;
DMP:=SUM(IF((HD>0)&(HD>LD),HD,0),N);
DMM:=SUM(IF((LD>0)&(LD>HD),LD,0),N);
PDI:DMP*100/MTR;
MDI:DMM*100/MTR;
ADX:MA(ABS(MDI-PDI)/(MDI+PDI)*100,M);
ADXR:(ADX+REF(ADX,M))/2;
* PDI 与 MDI 为上升和下降方向的动向值, ADX 为趋向的平均强度, ADXR 为 ADX 的评估值.
* PDI 上穿 MDI 为买入信号, ADX 走高表示趋势加强.
====
TECHNAME:=DMA;
TECHTITLE:=平均线差;
TECHGROUP:=趋向类指标;
TECHWIN:=1;
N1:=INPUT(2,60,10,10);
N2:=INPUT(2,250,50,50);
M:=INPUT(2,100,10,10);
DIF:MA(CLOSE,N1)-MA(CLOSE,N2);
DIFMA:MA(DIF,M);
* DIF 是短期与长期移动平均的差, DIFMA 为 DIF 的移动平均.
* DIF 上穿 DIFMA 为买入信号, 下穿为卖出信号.
====
TECHNAME:=TRIX;
TECHTITLE:=三重指数平滑平均线;
TECHGROUP:=趋向类指标;
TECHWIN:=1;
N:=INPUT(3,100,12,12);
M:=INPUT(1,100,9,9);
MTR:=EMA(EMA(EMA(CLOSE,N),N),N);
TRIX:(MTR-REF(MTR,1))/REF(MTR,1)*100;
MATRIX:MA(TRIX,M);
* TRIX 是收盘价三重指数平滑后的变动率, MATRIX 为其移动平均.
* TRIX 上穿 MATRIX 为买入信号, 下穿为卖出信号.
====
TECHNAME:=BBI;
TECHTITLE:=多空指数;
TECHGROUP:=趋向类指标;
TECHWIN:=0;
M1:=INPUT(1,100,3,3);
M2:=INPUT(1,100,6,6);
M3:=INPUT(1,100,12,12);
M4:=INPUT(1,100,24,24);
BBI:(MA(CLOSE,M1)+MA(CLOSE,M2)+MA(CLOSE,M3)+MA(CLOSE,M4))/4;
* BBI 是四条不同周期移动平均的平均值.
* 价格在 BBI 之上为多头, 之下为空头.
====
TECHNAME:=EXPMA;
TECHTITLE:=指数平均线;
TECHGROUP:=趋向类指标;
TECHWIN:=0;
M1:=INPUT(1,120,12,12);
M2:=INPUT(1,250,50,50);
EXP1:EMA(CLOSE,M1);
EXP2:EMA(CLOSE,M2);
* 两条收盘价的指数移动平均.
* 短期线上穿长期线为买入信号, 下穿为卖出信号.
====
TECHNAME:=KDJ;
TECHTITLE:=随机指标;
TECHGROUP:=反趋向类指标;
TECHWIN:=1;
N:=INPUT(1,100,9,9);
M1:=INPUT(2,40,3,3);
M2:=INPUT(2,40,3,3);
RSV:=(CLOSE-LLV(LOW,N))/(HHV(HIGH,N)-LLV(LOW,N))*100;
K:SMA(RSV,M1,1);
D:SMA(K,M2,1);
J:3*K-2*D;
* RSV 为收盘价在最近区间高低点之间的位置, K 与 D 为其平滑值, J 为 3K-2D.
* K 上穿 D 为买入信号; K 与 D 高于 80 为超买, 低于 20 为超卖.
====
TECHNAME:=RSI;
TECHTITLE:=相对强弱指标;
TECHGROUP:=反趋向类指标;
TECHWIN:=1;
N1:=INPUT(2,120,6,6);
N2:=INPUT(2,250,12,12);
N3:=INPUT(2,500,24,24);
LC:=REF(CLOSE,1);
RSI1:SMA(MAX(CLOSE-LC,0),N1,1)/SMA(ABS(CLOSE-LC),N1,1)*100;
RSI2:SMA(MAX(CLOSE-LC,0),N2,1)/SMA(ABS(CLOSE-LC),N2,1)*100;
RSI3:SMA(MAX(CLOSE-LC,0),N3,1)/SMA(ABS(CLOSE-LC),N3,1)*100;
* 上涨幅度的平滑值占全部涨跌幅度平滑值的百分比.
* 高于 80 为超买, 低于 20 为超卖.
====
TECHNAME:=W&R;
TECHTITLE:=威廉指标;
TECHGROUP:=反趋向类指标;
TECHWIN:=1;
N:=INPUT(2,100,10,10);
N1:=INPUT(2,100,6,6);
WR1:100*(HHV(HIGH,N)-CLOSE)/(HHV(HIGH,N)-LLV(LOW,N));
WR2:100*(HHV(HIGH,N1)-CLOSE)/(HHV(HIGH,N1)-LLV(LOW,N1));
* 收盘价距区间最高价的距离占区间高低幅度的百分比.
* 高于 80 为超卖, 低于 20 为超买.
====
TECHNAME:=BIAS;
TECHTITLE:=乖离率;
TECHGROUP:=反趋向类指标;
TECHWIN:=1;
L1:=INPUT(1,300,6,6);
L2:=INPUT(1,300,12,12);
L3:=INPUT(1,300,24,24);
BIAS1:(CLOSE-MA(CLOSE,L1))/MA(CLOSE,L1)*100;
BIAS2:(CLOSE-MA(CLOSE,L2))/MA(CLOSE,L2)*100;
BIAS3:(CLOSE-MA(CLOSE,L3))/MA(CLOSE,L3)*100;
* 收盘价偏离移动平均的百分比.
* 偏离过大时价格有回归平均的倾向.
====
TECHNAME:=CCI;
TECHTITLE:=顺势指标;
TECHGROUP:=反趋向类指标;
TECHWIN:=1;
N:=INPUT(2,100,14,14);
TYP:=(HIGH+LOW+CLOSE)/3;
CCI:(TYP-MA(TYP,N))/(0.015*AVEDEV(TYP,N+1)/N);
* 典型价格偏离其移动平均的程度, 以平均绝对偏差为单位.
* AVEDEV(X,N+1) 是最近 N 个值的绝对偏差之和, 除以 N 即平均绝对偏差.
* 高于 100 为超买, 低于 -100 为超卖.
====
TECHNAME:=ROC;
TECHTITLE:=变动率指标;
TECHGROUP:=反趋向类指标;
TECHWIN:=1;
N:=INPUT(1,100,12,12);
M:=INPUT(1,50,6,6);
ROC:(CLOSE-REF(CLOSE,N))/REF(CLOSE,N)*100;
MAROC:MA(ROC,M);
* 收盘价与 N 周期前收盘价相比的变动百分比, MAROC 为其移动平均.
====
TECHNAME:=MTM;
TECHTITLE:=动量线;
TECHGROUP:=反趋向类指标;
TECHWIN:=1;
N:=INPUT(1,120,12,12);
M:=INPUT(1,60,6,6);
MTM:CLOSE-REF(CLOSE,N);
MTMMA:MA(MTM,M);
* 收盘价与 N 周期前收盘价的差, MTMMA 为其移动平均.
====
TECHNAME:=CR;
TECHTITLE:=能量指标;
TECHGROUP:=能量类指标;
TECHWIN:=1;
N:=INPUT(5,300,26,26);
M1:=INPUT(1,100,10,10);
M2:=INPUT(1,100,20,20);
M3:=INPUT(1,100,40,40);
MID:=REF(HIGH+LOW,1)/2;
CR:SUM(MAX(0,HIGH-MID),N)/SUM(MAX(0,MID-LOW),N)*100;
MA1:REF(MA(CR,M1),M1/2.5+1);
MA2:REF(MA(CR,M2),M2/2.5+1);
MA3:REF(MA(CR,M3),M3/2.5+1);
* 以前一周期的中间价为基准, 比较多方与空方的力量.
* MA1 至 MA3 为 CR 的移动平均向前平移.
====
TECHNAME:=PSY;
TECHTITLE:=心理线;
TECHGROUP:=能量类指标;
TECHWIN:=1;
N:=INPUT(2,100,12,12);
M:=INPUT(2,100,6,6);
PSY:COUNT(CLOSE>REF(CLOSE,1),N)/N*100;
PSYMA:MA(PSY,M);
* 最近 N 周期中上涨周期所占的百分比.
* 高于 75 为超买, 低于 25 为超卖.
====
TECHNAME:=BRAR;
TECHTITLE:=情绪指标;
TECHGROUP:=能量类指标;
TECHWIN:=1;
N:=INPUT(2,120,26,26);
BR:SUM(MAX(0,HIGH-REF(CLOSE,1)),N)/SUM(MAX(0,REF(CLOSE,1)-LOW),N)*100;
AR:SUM(HIGH-OPEN,N)/SUM(OPEN-LOW,N)*100;
* AR 以开盘价为基准, BR 以前一周期收盘价为基准, 比较多空双方的力量.
====
TECHNAME:=BOLL;
TECHTITLE:=布林线;
TECHGROUP:=压力支撑指标;
TECHWIN:=0;
N:=INPUT(5,300,20,20);
P:=INPUT(1,10,2,2);
MID:MA(CLOSE,N);
UPPER:MID+P*STDP(CLOSE,N+1);
LOWER:MID-P*STDP(CLOSE,N+1);
* 中轨为收盘价的移动平均, 上下轨为中轨加减 P 倍标准差.
* STDP(X,N+1) 是最近 N 个值的总体标准差.
====
TECHNAME:=ENV;
TECHTITLE:=轨道线;
TECHGROUP:=压力支撑指标;
TECHWIN:=0;
N:=INPUT(2,120,14,14);
M1:=INPUT(1,50,6,6);
M2:=INPUT(1,50,6,6);
UP:(1+M1/100)*MA(CLOSE,N);
DOWN:(1-M2/100)*MA(CLOSE,N);
* 移动平均向上和向下平移一定百分比形成的轨道.
====
TECHNAME:=MIKE;
TECHTITLE:=麦克支撑压力;
TECHGROUP:=压力支撑指标;
TECHWIN:=0;
N:=INPUT(1,200,10,10);
TYP:=(HIGH+LOW+CLOSE)/3;
LL:=LLV(LOW,N);
HH:=HHV(HIGH,N);
WR:TYP+(TYP-LL);
MR:TYP+(HH-LL);
SR:2*HH-LL;
WS:TYP-(HH-TYP);
MS:TYP-(HH-LL);
SS:2*LL-HH;
* 以典型价格和区间高低点计算的三条压力线与三条支撑线.
====
TECHNAME:=MA;
TECHTITLE:=移动平均线;
TECHGROUP:=其他指标;
TECHWIN:=0;
M1:=INPUT(1,250,5,5);
M2:=INPUT(1,250,10,10);
M3:=INPUT(1,250,20,20);
M4:=INPUT(1,250,60,60);
MA1:MA(CLOSE,M1);
MA2:MA(CLOSE,M2);
MA3:MA(CLOSE,M3);
MA4:MA(CLOSE,M4);
* 收盘价的四条简单移动平均.
====
TECHNAME:=ATR;
TECHTITLE:=真实波幅;
TECHGROUP:=其他指标;
TECHWIN:=1;
N:=INPUT(1,100,14,14);
MTR:=MAX(MAX(HIGH-LOW,ABS(REF(CLOSE,1)-HIGH)),ABS(REF(CLOSE,1)-LOW));
TR:MTR;
ATR:MA(MTR,N);
* TR 为当期真实波幅, ATR 为其移动平均.
====
TECHNAME:=MASS;
TECHTITLE:=梅斯线;
TECHGROUP:=其他指标;
TECHWIN:=1;
N1:=INPUT(2,100,9,9);
N2:=INPUT(5,100,25,25);
M:=INPUT(1,100,6,6);
HL:=HIGH-LOW;
MASS:SUM(EMA(HL,N1)/EMA(EMA(HL,N1),N1),N2);
MAMASS:MA(MASS,M);
* 高低价差的指数平均与其再平滑值之比的累计, 用于发现趋势的反转.
"""


def header_value(line):
    rest = line[line.index(":=") + 2:] if ":=" in line else ""
    return rest.split(";")[0].strip() if ";" in rest else ""


def parse(text):
    """A definition from its text form, as the program reads one."""
    d = {"GroupName": "", "SName": "", "STitle": "", "MainWin": True,
         "SProgram": "", "Remark": "", "Parameters": []}
    for raw in text.splitlines():
        line = raw.strip()
        if not line:
            continue
        if "TECHGROUP" in line:
            d["GroupName"] = header_value(line)
        elif "TECHNAME" in line:
            d["SName"] = header_value(line)
        elif "TECHTITLE" in line:
            d["STitle"] = header_value(line)
        elif "TECHWIN" in line:
            value = header_value(line)
            d["MainWin"] = (int(value) if re.fullmatch(r"-?\d+", value) else 0) == 0
        elif line.startswith("*"):
            d["Remark"] += line + "\n"
        elif "INPUT" not in line:
            d["SProgram"] += line + "\n"
        else:
            name = line[:line.index(":=")].strip()
            inner = line[line.index("(") + 1:line.index(")")]
            pieces = [p.strip() for p in inner.split(",")] + [""] * 4
            d["Parameters"].append({"SName": name, "STitle": name, "VRangeS": pieces[0],
                                    "VRangeE": pieces[1], "VDefault": pieces[2],
                                    "Value": pieces[3]})
    assert d["GroupName"] in GROUPS, d["SName"]
    return d


def element(name, value, indent):
    return f"{indent}<{name}>{escape(value)}</{name}>\n" if value else ""


def to_xml(definitions):
    out = '<?xml version="1.0" encoding="utf-8"?>\n<StyleSheets>\n  <ChartIndicators>\n'
    for d in definitions:
        out += "    <TIndicator>\n"
        for key in ("GroupName", "SName", "STitle"):
            out += element(key, d[key], "      ")
        out += f"      <MainWin>{'True' if d['MainWin'] else 'False'}</MainWin>\n"
        out += element("SProgram", d["SProgram"], "      ")
        out += element("Remark", d["Remark"], "      ")
        out += "      <Parameters>(TIndParas)\n"
        for p in d["Parameters"]:
            out += "        <TIndPara>\n"
            for key in ("SName", "STitle", "VRangeS", "VRangeE", "Value", "VDefault"):
                out += element(key, p[key], "          ")
            out += "        </TIndPara>\n"
        out += "      </Parameters>\n      <Serieses>(TIndSeries)</Serieses>\n"
        out += "    </TIndicator>\n"
    return out + "  </ChartIndicators>\n</StyleSheets>\n"


def main():
    definitions = [parse(text) for text in DEFINITIONS.split("====")]
    document = to_xml(definitions)
    # GB2312 characters keep both bytes of a Chinese character above 0x7F, so formula text
    # never sees an ASCII letter or operator inside one.
    data = document.encode("gb2312")
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    with open(os.path.join(root, "resources", "Chart.ind"), "wb") as f:
        f.write(data)
    print(f"{len(definitions)} definitions written")


if __name__ == "__main__":
    main()
