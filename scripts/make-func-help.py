#!/usr/bin/env python3
"""Writes resources/FuncHelp.txt, the help of the formula editor: one entry per block, blocks
separated by empty lines, the first line of an entry "NAME description", then usage and example
lines. The file is GBK like every text file of the program. Run from the repository root."""
import os

E = []  # (header, lines)


def add(header, *lines):
    E.append((header, list(lines)))


add("INPUT 参数定义", "用法: 名称:=INPUT(最小值,最大值,缺省值,当前值);",
    "例如:", "TECHNAME:=MA;", "TECHTITLE:=均线;", "DRAWK:=TRUE;", "N:=INPUT(2,200,5,5);",
    "MA1:MA(CLOSE,N);")
add("MOD 求模运算", "用法: MOD(A,B) 返回 A 对 B 求模", "例如: MOD(26,10) 返回 6")
add("PARTLINE 分段画线", "用法: PARTLINE(X,COND1,COLOR1,COND2,COLOR2,...)",
    "条件成立的段用对应颜色画 X", "例如: PARTLINE(CLOSE,CLOSE>OPEN,COLORRED,CLOSE<=OPEN,COLORGREEN);")
add("BTX 宝塔线", "用法: BTX(X) 按四根K线的高低关系画宝塔", "例如: BTX(CLOSE);")
for name, short, text in [("HIGH", "H", "最高价"), ("LOW", "L", "最低价"), ("CLOSE", "C", "收盘价"),
                          ("VOL", "V", "成交量"), ("OPEN", "O", "开盘价")]:
    add(f"{name} 取得该周期{text}", f"用法: {name}", f"也可简写为 {short}", f"例如: MA({name},5)")
    add(f"{short} 取得该周期{text}", f"用法: {short}", f"同 {name}")
add("ADVANCE 上涨家数", "用法: ADVANCE 取得大盘的上涨家数 (本系统为 0)")
add("DECLINE 下跌家数", "用法: DECLINE 取得大盘的下跌家数 (本系统为 0)")
add("AMOUNT 成交额", "用法: AMOUNT 取得该周期成交额 (本系统没有成交额)")
for name, text in [("ASKPRICE", "委卖价"), ("ASKVOL", "委卖量"), ("BIDPRICE", "委买价"), ("BIDVOL", "委买量"),
                   ("BUYVOL", "主动性买单量"), ("SELLVOL", "主动性卖单量")]:
    add(f"{name} {text}", f"用法: {name}(N) N 取 1 到 3", "仅分笔数据有效")
add("ISBUYORDER 主动性买单", "用法: ISBUYORDER 当前成交为主动性买单时返回 1, 否则返回 0")
add("ISSELLORDER 主动性卖单", "用法: ISSELLORDER 当前成交为主动性卖单时返回 1, 否则返回 0")
add("SGN 求符号值", "用法: SGN(X) X>0 返回 1, X<0 返回 -1, 否则返回 0")
add("REVRRSE 求相反数", "用法: REVERSE(X) 返回 -X", "例如: REVERSE(CLOSE)")
add("ATE 日期", "用法: DATE 取得该周期的日期, 形如 YYYYMMDD", "例如: 20120101")
add("TIME 时间", "用法: TIME 取得该周期的时分, 形如 HHMM", "例如: 930 表示 09:30")
for name, text in [("YEAR", "年份"), ("MONTH", "月份 (1 到 12)"), ("WEEK", "星期 (0 表示星期天)"),
                   ("DAY", "日期 (1 到 31)"), ("HOUR", "小时 (0 到 23)"), ("MINUTE", "分钟 (0 到 59)")]:
    add(f"{name} 取得该周期的{text}", f"用法: {name}")
add("FROMOPEN 开盘以来的分钟数", "用法: FROMOPEN 返回当前时刻距开盘的分钟数")
add("DRAWNULL 无效数", "用法: DRAWNULL 返回无效数, 该处不画线",
    "例如: IF(CLOSE>REF(CLOSE,1),CLOSE,DRAWNULL)")
add("BACKSET 向前赋值", "用法: BACKSET(X,N) 若 X 非 0, 则将当前位置到 N 周期前的数值设为 1",
    "例如: BACKSET(CLOSE>OPEN,2)")
add("BARSCOUNT 有效数据周期数", "用法: BARSCOUNT(X) 第一个有效数据到当前的周期数")
add("CURRBARSCOUNT 到最后交易日的周期数", "用法: CURRBARSCOUNT 求到最后一根K线的周期数")
add("TOTALBARSCOUNT 总周期数", "用法: TOTALBARSCOUNT 求总的K线数")
add("BARSLAST 上一次条件成立到当前的周期数", "用法: BARSLAST(X)", "例如: BARSLAST(CLOSE/REF(CLOSE,1)>=1.02)")
add("BARSSINCE 第一个条件成立到当前的周期数", "用法: BARSSINCE(X)", "例如: BARSSINCE(HIGH>10)")
add("COUNT 统计满足条件的周期数", "用法: COUNT(X,N) 统计 N 周期中满足 X 条件的周期数, N=0 从第一个有效值开始",
    "例如: COUNT(CLOSE>OPEN,20)")
add("HHV 求最高值", "用法: HHV(X,N) 求 N 周期内 X 最高值, N=0 从第一个有效值开始", "例如: HHV(HIGH,30)")
add("HHVBARS 求上一高点到当前的周期数", "用法: HHVBARS(X,N)", "例如: HHVBARS(HIGH,0)")
add("LLV 求最低值", "用法: LLV(X,N) 求 N 周期内 X 最低值, N=0 从第一个有效值开始", "例如: LLV(LOW,30)")
add("LLVBARS 求上一低点到当前的周期数", "用法: LLVBARS(X,N)", "例如: LLVBARS(LOW,20)")
add("REVERSE 求相反数", "用法: REVERSE(X) 返回 -X", "例如: REVERSE(CLOSE)")
add("REF 向前引用", "用法: REF(X,A) 引用 A 周期前的 X 值", "例如: REF(CLOSE,1) 表示上一周期的收盘价")
add("REFDATE 引用指定日期的数据", "用法: REFDATE(X,A) 引用 A 所指定日期的 X 值", "例如: REFDATE(CLOSE,20120105)")
add("SUM 求总和", "用法: SUM(X,N) 统计 N 周期中 X 的总和, N=0 从第一个有效值开始", "例如: SUM(VOL,0)")
add("FILTER 过滤连续出现的信号", "用法: FILTER(X,N) X 满足条件后, 删除其后 N 周期内的数据置为 0",
    "例如: FILTER(CLOSE>OPEN,5)")
add("SUMBARS 累加到指定值的周期数", "用法: SUMBARS(X,A) 将 X 向前累加直到大于等于 A, 返回这个区间的周期数")
add("SMA 移动平均", "用法: SMA(X,N,M) 求 X 的 N 日移动平均, M 为权重", "Y=(X*M+Y'*(N-M))/N",
    "例如: SMA(CLOSE,3,1)")
add("MA 简单移动平均", "用法: MA(X,N) 求 X 的 N 日简单移动平均", "例如: MA(CLOSE,10)")
add("DMA 动态移动平均", "用法: DMA(X,A) 求 X 的动态移动平均, A 必须小于 1", "Y=A*X+(1-A)*Y'")
add("EMA(或EXPMA) 指数移动平均", "用法: EMA(X,N) 求 X 的 N 日指数移动平均", "Y=(X*2+Y'*(N-1))/(N+1)",
    "例如: EMA(CLOSE,30)")
add("MEMA 平滑移动平均", "用法: MEMA(X,N) 求 X 的 N 日平滑移动平均", "Y=(X+Y'*(N-1))/N")
E.append(("注: MEMA 与 SMA(X,N,1) 相同, 第一个值取 X 本身", ["EXPMEMA 指数平滑移动平均",
          "用法: EXPMEMA(X,M) 求 X 的 M 周期指数平滑移动平均", "与 EMA 不同的是它的起始值为一平滑值"]))
E.append(("注: EXPMEMA 从第 M 个周期开始计算", ["RANGE 介于某个范围之间",
          "用法: RANGE(A,B,C) A 在 B 和 C 之间时返回 1, 否则返回 0", "例如: RANGE(CLOSE,MA(CLOSE,5),MA(CLOSE,10))"]))
add("CONST 取值设为常数", "用法: CONST(A) 取 A 最后的值为常量", "例如: CONST(INDEXC)")
add("CROSS 两条线交叉", "用法: CROSS(A,B) A 从下方向上穿过 B 时返回 1, 否则返回 0",
    "例如: CROSS(MA(CLOSE,5),MA(CLOSE,10))")
add("LONGCROSS 两条线维持一定周期后交叉", "用法: LONGCROSS(A,B,N) A 在 N 周期内都小于 B, 本周期从下方向上穿过 B 时返回 1")
add("UPNDAY 连涨", "用法: UPNDAY(X,M) 表示 X 连续 M 周期上涨")
add("DOWNNDAY 连跌", "用法: DOWNNDAY(X,M) 表示 X 连续 M 周期下跌")
add("NDAY 连大于", "用法: NDAY(X,Y,N) 表示 X>Y 连续 N 周期")
add("EXIST 存在", "用法: EXIST(X,N) 表示 N 周期内存在满足 X 条件的周期", "例如: EXIST(CLOSE>OPEN,10)")
add("EVERY 一直存在", "用法: EVERY(X,N) 表示 N 周期内一直满足 X 条件", "例如: EVERY(CLOSE>OPEN,5)")
add("LAST 持续存在", "用法: LAST(X,A,B) A>B, 表示从前 A 周期到前 B 周期一直满足 X 条件",
    "例如: LAST(CLOSE>OPEN,10,5)")
add("NOT 求逻辑非", "用法: NOT(X) 当 X=0 时返回 1, 否则返回 0", "例如: NOT(ISUP)")
add("IF 根据条件求不同的值", "用法: IF(X,A,B) 若 X 不为 0 则返回 A, 否则返回 B", "例如: IF(CLOSE>OPEN,HIGH,LOW)")
add("IFF 根据条件求不同的值", "用法: IFF(X,A,B) 同 IF")
add("IFN 根据条件求不同的值", "用法: IFN(X,A,B) 若 X 不为 0 则返回 B, 否则返回 A")
add("MAX 求最大值", "用法: MAX(A,B) 返回 A 和 B 中的较大值", "例如: MAX(CLOSE-OPEN,0)")
add("MIN 求最小值", "用法: MIN(A,B) 返回 A 和 B 中的较小值", "例如: MIN(CLOSE,OPEN)")
for name, text in [("ACOS", "反余弦值"), ("ASIN", "反正弦值"), ("ATAN", "反正切值"), ("COS", "余弦值"),
                   ("SIN", "正弦值"), ("TAN", "正切值"), ("EXP", "e 的 X 次幂"), ("LN", "自然对数"),
                   ("LOG", "10 为底的对数"), ("SQRT", "平方根"), ("ABS", "绝对值")]:
    add(f"{name} {text}", f"用法: {name}(X) 返回 X 的{text}")
add("POW 乘幂", "用法: POW(A,B) 返回 A 的 B 次幂", "例如: POW(CLOSE,3)")
add("CEILING 向上舍入", "用法: CEILING(A) 返回沿 A 数值增大方向最接近的整数", "例如: CEILING(12.3) 为 13")
add("FLOOR 向下舍入", "用法: FLOOR(A) 返回沿 A 数值减小方向最接近的整数", "例如: FLOOR(12.3) 为 12")
add("INTPART 取整", "用法: INTPART(A) 返回沿 A 绝对值减小方向最接近的整数", "例如: INTPART(-1.7) 为 -1")
add("BETWEEN 介于两个数之间", "用法: BETWEEN(A,B,C) A 处于 B 和 C 之间时返回 1, 否则返回 0",
    "例如: BETWEEN(CLOSE,MA(CLOSE,10),MA(CLOSE,5))")
add("AVEDEV 平均绝对偏差", "用法: AVEDEV(X,N)")
add("DEVSQ 数据偏差平方和", "用法: DEVSQ(X,N)")
add("FORCAST 线性回归预测值", "用法: FORCAST(X,N) 为 X 的 N 周期线性回归预测值", "例如: FORCAST(CLOSE,10)")
add("SLOPE 线性回归斜率", "用法: SLOPE(X,N) 为 X 的 N 周期线性回归线的斜率", "例如: SLOPE(CLOSE,10)")
add("STD 估算标准差", "用法: STD(X,N) 为 X 的 N 日估算标准差")
add("STDP 总体标准差", "用法: STDP(X,N) 为 X 的 N 日总体标准差")
add("VAR 估算样本方差", "用法: VAR(X,N) 为 X 的 N 日估算样本方差")
add("VARP 总体样本方差", "用法: VARP(X,N) 为 X 的 N 日总体样本方差")
add("BLOCKSETNUM 板块股票个数", "用法: BLOCKSETNUM(板块名称) (本系统不支持)")
add("HORCALC 多股票横向计算", "用法: HORCALC(板块,数据项,计算方式,权重) (本系统不支持)")
add("COST 成本分布", "用法: COST(X) 表示 X% 获利盘的价格", "例如: COST(10)")
add("PEAK 前 M 个 ZIG 转向波峰值", "用法: PEAK(K,N,M) 表示之字转向 ZIG(K,N) 的前 M 个波峰的数值")
add("PEAKBARS 前 M 个 ZIG 转向波峰到当前的距离", "用法: PEAKBARS(K,N,M)")
add("SAR 抛物转向", "用法: SAR(N,S,M) N 为计算周期, S 为步长, M 为极值", "例如: SAR(10,2,20)")
add("SARTURN 抛物转向点", "用法: SARTURN(N,S,M) 向上转向返回 1, 向下转向返回 -1, 否则为 0")
add("TROUGH 前 M 个 ZIG 转向波谷值", "用法: TROUGH(K,N,M)")
add("TROUGHBARS 前 M 个 ZIG 转向波谷到当前的距离", "用法: TROUGHBARS(K,N,M)")
add("WINNER 获利盘比例", "用法: WINNER(CLOSE) 表示以当前收盘价卖出的获利盘比例")
add("LWINNER 近期获利盘比例", "用法: LWINNER(5,CLOSE) 表示最近 5 天的那部分成本以当前收盘价卖出的获利盘比例")
add("PWINNER 远期获利盘比例", "用法: PWINNER(5,CLOSE) 表示 5 天前的那部分成本以当前收盘价卖出的获利盘比例")
add("COSTEX 区间成本", "用法: COSTEX(CLOSE,REF(CLOSE,1)) 表示近两日收盘价格间筹码的成本")
add("PPART 远期成本分布比例", "用法: PPART(10) 表示 10 周期以前的成本占总成本的比例")
add("ZIG 之字转向", "用法: ZIG(K,N) 当价格变化量超过 N% 时转向, K 为 0 到 3 表示开高低收", "例如: ZIG(3,5)")
add("PLOYLINE 折线段", "用法: PLOYLINE(COND,PRICE) 当 COND 条件满足时, 以 PRICE 位置为顶点画折线连接",
    "例如: PLOYLINE(HIGH>=HHV(HIGH,20),HIGH)")
add("DRAWLINE 绘制直线段", "用法: DRAWLINE(COND1,PRICE1,COND2,PRICE2,EXPAND)")
add("DRAWKLINE 绘制K线", "用法: DRAWKLINE(HIGH,OPEN,LOW,CLOSE)")
add("STICKLINE 绘制柱线", "用法: STICKLINE(COND,PRICE1,PRICE2,WIDTH,EMPTY) 条件满足时在 PRICE1 和 PRICE2 之间画柱",
    "例如: STICKLINE(CLOSE>OPEN,CLOSE,OPEN,0.8,1)")
add("DRAWICON 绘制图标", "用法: DRAWICON(COND,PRICE,TYPE) 条件满足时在 PRICE 位置画 TYPE 号图标",
    "例如: DRAWICON(CLOSE>OPEN,LOW,1)")
add("DRAWTEXT 显示文字", "用法: DRAWTEXT(COND,PRICE,TEXT) 条件满足时在 PRICE 位置书写文字",
    "例如: DRAWTEXT(CLOSE/OPEN>1.08,LOW,'大阳线')")
add("COLOR 颜色", "用法: 线名:表达式,COLOR颜色名; 或 COLORBBGGRR", "例如: MA5:MA(CLOSE,5),COLORRED;")
for name, text in [("COLORRED", "红色"), ("COLORGREEN", "绿色"), ("COLORBLUE", "蓝色"), ("COLORYELLOW", "黄色"),
                   ("COLORWHITE", "白色"), ("COLORMAGENTA", "洋红色"), ("COLORCYAN", "青色")]:
    add(f"{name} {text}", f"用法: 线名:表达式,{name};")
add("LINETHICK 线的粗细", "用法: 线名:表达式,LINETHICK1; 粗细从 1 到 7", "例如: MA5:MA(CLOSE,5),LINETHICK2;")
add("STICK 柱状线", "用法: 线名:表达式,STICK;")
add("COLORSTICK 彩色柱状线", "用法: COLORSTICK(X,COLOR1,COLOR2) 大于 0 用第一种颜色, 否则用第二种",
    "例如: COLORSTICK(MACD,COLORRED,COLORGREEN);")
add("VOLSTICK 成交量柱状线", "用法: VOLSTICK(X) 按K线涨跌着色的柱状线")
add("LINESTICK 同时画柱状线和指标线", "用法: 线名:表达式,LINESTICK;")
add("CROSSDOT 小叉线", "用法: 线名:表达式,CROSSDOT;")
add("CIRCLEDOT 小圆圈线", "用法: 线名:表达式,CIRCLEDOT;")
add("POINTDOT 小点线", "用法: 线名:表达式,POINTDOT;")
add("BETWEEN 介于", "用法: BETWEEN(A,B,C) 表示 A 处于 B 和 C 之间时返回 1")
add("EMA  返回指数移动平均", "用法: EMA(X,N) 求 X 的 N 日指数移动平均", "算法: 若 Y=EMA(X,N) 则 Y=[2*X+(N-1)*Y']/(N+1)",
    "例如: EMA(CLOSE,12)")
add("EXPMA 指数平均", "用法: EXPMA(X,N) 同 EMA", "例如: EXPMA(CLOSE,12)")
add("FORCAST 线性回归预测值", "用法: FORCAST(X,N)")
add("TWR 三线反转塔", "用法: TWR(X) 三根以上同向时画塔, 反转时换色", "例如: TWR(CLOSE);")
add("WMA 加权移动平均", "用法: WMA(X,N) 求 X 的 N 日加权移动平均", "Y=(N*X0+(N-1)*X1+...+1*XN)/(N+(N-1)+...+1)")
add("XMA 居中移动平均", "用法: XMA(X,N) 求 X 的 N 日居中移动平均 (会使用未来数据)")

assert len(E) == 144, len(E)
text = "\r\n\r\n".join("\r\n".join([h] + lines) for h, lines in E) + "\r\n"
root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
with open(os.path.join(root, "resources", "FuncHelp.txt"), "wb") as f:
    f.write(text.encode("gbk"))
