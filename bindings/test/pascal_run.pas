{ The design run of design_run.h, through the Pascal unit: the same network and formula calls,
  printed the same way, so that the test compares the two outputs byte for byte. }
program pascal_run;

{$IFDEF FPC}{$MODE DELPHI}{$ENDIF}
{$IFDEF MSWINDOWS}{$APPTYPE CONSOLE}{$ENDIF}

uses
  SysUtils, zev;

procedure PrintBytes(const lab: string; const data; size: Integer);
var
  bytes: PByte;
  i: Integer;
  line: string;
begin
  bytes := @data;
  line := lab + ' ';
  for i := 0 to size - 1 do
    line := line + IntToHex(bytes[i], 2);
  WriteLn(line);
end;

procedure PrintReal(const lab: string; value: Double);
begin
  PrintBytes(lab, value, SizeOf(value));
end;

procedure PrintState(const lab: string; const state: TFlowState);
begin
  PrintBytes(lab, state, SizeOf(state));
end;

var
  p: TSystemParam;
  r: TManholeSewer;
  s: TFlowState;
  id, code: Int32;
begin
  WriteLn('sizes ', SizeOf(TFlowState), ' ', SizeOf(TSystemParam), ' ', SizeOf(TManholeSewer));

  WriteLn('initialize ', zev_initialize);
  FillChar(p, SizeOf(p), 0);
  p.reserved0 := 7;
  p.idfCoeff1 := 120;
  p.idfCoeff2 := 1;
  p.idfTimeOffset := 10;
  p.idfExponent := 0.8;
  p.idfTable[0] := 7.2;
  p.idfTable[6] := 1.9;
  p.urbanCoeffLimit := 0.6;
  p.maxOverlandRural := 300;
  p.maxOverlandUrban := 100;
  p.useRegionalTc := 1;
  p.minPipeSize := 12;
  p.reserved1[1] := -3;
  p.pressureVelocity := 3;
  p.tailwaterElev := 95.5;
  p.minTrenchWidth := 3;
  p.trenchSideSlope := 0.5;
  WriteLn('setSystemParam ', zev_setSystemParam(@p));

  FillChar(r, SizeOf(r), 0);
  r.id := 1;
  r.groundElev := 100;
  WriteLn('add 1 ', zev_addManholeSewer(0, @r));

  FillChar(r, SizeOf(r), 0);
  r.id := 2;
  r.overlandCoeff := 0.5;
  r.overlandLength := 150;
  r.overlandSlope := 0.02;
  r.channelLength := 400;
  r.channelVelocity := 2.5;
  r.caFactor1 := 0.5;
  r.caFactor2 := 2;
  r.groundElev := 104;
  r.length := 300;
  r.slope := 0.005;
  r.invertGiven := 1;
  r.upInvert := 96;
  r.lossCoeff := 0.3;
  r.junctionCoeff := 0.5;
  r.manningN := 0.013;
  WriteLn('add 2 ', zev_addManholeSewer(1, @r));

  r.id := 3;
  r.overlandCoeff := 0.7;
  r.overlandLength := 180;
  r.caFactor1 := 0.8;
  r.caFactor2 := 1.5;
  r.groundElev := 108;
  r.length := 250;
  r.slope := 0.008;
  r.upInvert := 98.5;
  WriteLn('add 3 ', zev_addManholeSewer(2, @r));

  r.id := 4;
  r.overlandCoeff := 0.35;
  r.shape := 1;
  r.givenRise := 24;
  r.givenSpan := 36;
  r.givenLocalFlow := 3;
  r.groundElev := 107;
  r.length := 200;
  r.slope := 0.006;
  r.invertGiven := 0;
  r.upInvert := 100.5;
  WriteLn('add 4 ', zev_addManholeSewer(2, @r));

  WriteLn('calcLocalContrib ', zev_calcLocalContrib);
  WriteLn('sizeSewers ', zev_sizeSewers);
  WriteLn('calcBackwater ', zev_calcBackwater);
  WriteLn('calcExcavaton ', zev_calcExcavaton);
  for id := 1 to 4 do
  begin
    FillChar(r, SizeOf(r), 0);
    code := zev_getManholeSewer(id, r);
    PrintBytes(Format('element %d %d', [id, code]), r, SizeOf(r));
  end;
  FillChar(p, SizeOf(p), 0);
  WriteLn('getSystemParam ', zev_getSystemParam(p));
  PrintBytes('param', p, SizeOf(p));
  WriteLn('finialize ', zev_finialize);

  PrintReal('flowArea', zev_flowArea(0, 24, 24, 9));
  PrintReal('wettedPeriteter', zev_wettedPeriteter(1, 24, 36, 9));
  PrintReal('flowTopWidth', zev_flowTopWidth(0, 30, 30, 20));
  PrintReal('manningVelocity', zev_manningVelocity(0.013, 0.5, 0.004));
  PrintReal('frictionSlope', zev_frictionSlope(0.013, 4.2, 0.5));
  PrintReal('froudeNumber', zev_froudeNumber(12, 1.8, 2.4));
  PrintReal('manningDiameter', zev_manningDiameter(0, 0.013, 12, 0.004));
  PrintReal('pressurizedDiameter', zev_pressurizedDiameter(1, 12, 3));
  zev_pressurizedFlow(s, 0, 24, 24, 12);
  PrintState('pressurizedFlow', s);
  zev_manningFullFlow(s, 1, 24, 36, 0.013, 12, 0.004);
  PrintState('manningFullFlow', s);
  zev_normalDepth(s, 0, 24, 24, 0.013, 12, 0.004);
  PrintState('normalDepth', s);
  zev_criticalDepth(s, 1, 24, 36, 0.013, 12, 0.004);
  PrintState('criticalDepth', s);
  PrintReal('calcIntensity', zev_calcIntensity(120, 17.5, 1, 10, 0.8));
  PrintReal('calcIntensityTable', zev_calcIntensityTable(25, 7.2, 5.9, 4.4, 3.6, 3.1, 2.5, 1.6));
  PrintReal('linterp', zev_linterp(5.9, 10, 4.4, 20, 13));
  PrintReal('runoffCoeff', zev_runoffCoeff('B', 10, 35));
  PrintReal('runoffCoeffCorr', zev_runoffCoeffCorr('C', 25, 60));
  PrintReal('calcRationalFlow', zev_calcRationalFlow(0.55, 4.8, 2.6));
  PrintReal('calcConvCoeff', zev_calcConvCoeff(0.45));
  PrintReal('calcTp', zev_calcTp(0.45, 8.5));
  PrintReal('calcTc', zev_calcTc(11.2, 3.4, 5, 18, 1, 1));
  PrintReal('calcRegionalTc', zev_calcRegionalTc(650));
  PrintReal('calcMinTc', zev_calcMinTc(0.45, 0.6));
  PrintReal('flowTravelTime', zev_flowTravelTime(400, 2.5));
  PrintReal('initialFlowTime', zev_initialFlowTime(0.5, 150, 0.02));
  PrintReal('calcChannelLen', zev_calcChannelLen(650, 150));
  PrintReal('calcOverlandLen', zev_calcOverlandLen(450, 300));
end.
