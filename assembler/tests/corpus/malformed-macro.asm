M $MACRO P
 NOP ~€ `
 $IF `.™
 $ASG ~ÿ TO `
 $END
 M ~`~
