; code room_code arguments 0 locals arguments g i j __t
    push.i.e 0
    conv.i.v
    pop.v.v $i$ [-7]
for_1:
    push.v $i$ [-7]
    push.i.e 100
    conv.i.v
    set.v.v [256]
    bf endfor_3
    push.i.e 0
    conv.i.v
    pop.v.v $j$ [-7]
for_4:
    push.v $j$ [-7]
    push.i.e 100
    conv.i.v
    set.v.v [256]
    bf endfor_6
    push.i.e 0
    conv.i.v
    push.v $i$ [-7]
    conv.v.i
    conv.i.l
    push.i.e 32000
    mul.i.l
    push.v $j$ [-7]
    conv.v.i
    add.i.l
    conv.l.i
    pop.v.v $g[]$ [-7]
step_5:
    push.v $j$ [-7]
    push.i.e 1
    conv.i.v
    add.v.v
    pop.v.v $j$ [-7]
    b for_4
endfor_6:
step_2:
    push.v $i$ [-7]
    push.i.e 1
    conv.i.v
    add.v.v
    pop.v.v $i$ [-7]
    b for_1
endfor_3:
    call.i get_timer [0]
    pop.v.v $__t$ [-7]
    push.i.e 200
    dup.i 0
    push.e 0
    set.i.i [0x200]
    bt endrepeat_9
repeat_7:
    push.i.e 0
    conv.i.v
    pop.v.v $i$ [-7]
for_10:
    push.v $i$ [-7]
    push.i.e 100
    conv.i.v
    set.v.v [256]
    bf endfor_12
    push.i.e 0
    conv.i.v
    pop.v.v $j$ [-7]
for_13:
    push.v $j$ [-7]
    push.i.e 100
    conv.i.v
    set.v.v [256]
    bf endfor_15
    push.v $i$ [-7]
    conv.v.i
    conv.i.l
    push.i.e 32000
    mul.i.l
    push.v $j$ [-7]
    conv.v.i
    add.i.l
    conv.l.i
    push.v $g[]$ [-7]
    push.i.e 1
    conv.i.v
    add.v.v
    push.v $i$ [-7]
    conv.v.i
    conv.i.l
    push.i.e 32000
    mul.i.l
    push.v $j$ [-7]
    conv.v.i
    add.i.l
    conv.l.i
    pop.v.v $g[]$ [-7]
step_14:
    push.v $j$ [-7]
    push.i.e 1
    conv.i.v
    add.v.v
    pop.v.v $j$ [-7]
    b for_13
endfor_15:
step_11:
    push.v $i$ [-7]
    push.i.e 1
    conv.i.v
    add.v.v
    pop.v.v $i$ [-7]
    b for_10
endfor_12:
count_8:
    push.e 1
    sub.i.i
    dup.i 0
    conv.i.b
    bt repeat_7
endrepeat_9:
    popz.i
    call.i get_timer [0]
    push.v $__t$ [-7]
    sub.v.v
    pop.v.v $__t$ [-7]
    push.s "@ "
    conv.s.v
    push.v $__t$ [-7]
    call.i string [1]
    add.v.v
    push.s " "
    conv.s.v
    add.v.v
    push.i.e 7
    push.i.e 32000
    mul.i.i
    push.i.e 9
    add.i.i
    push.v $g[]$ [-7]
    push.i.e 99
    push.i.e 32000
    mul.i.i
    push.i.e 99
    add.i.i
    push.v $g[]$ [-7]
    add.v.v
    call.i string [1]
    add.v.v
    call.i show_debug_message [1]
    popz.v
; end
